/*
 * Copies the root window of the default X display into a ScreenPixels, over a connection opened
 * and closed within the call. If the display cannot be opened or the image cannot be fetched, the
 * result keeps its zero size and has no pixels.
 */
#include "tests/editor/ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

ScreenPixels captureScreen()
{
    ScreenPixels pixels;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return pixels;

    XWindowAttributes attributes;
    const auto root = DefaultRootWindow (display);
    XGetWindowAttributes (display, root, &attributes);
    if (auto* image = XGetImage (display, root, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                                 AllPlanes, ZPixmap))
    {
        pixels.width = attributes.width;
        pixels.height = attributes.height;
        pixels.rgb.reserve ((size_t) (pixels.width * pixels.height));
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                pixels.rgb.push_back ((std::uint32_t) XGetPixel (image, x, y) & 0xFFFFFFu);
        XDestroyImage (image);
    }
    XCloseDisplay (display);
    return pixels;
}
