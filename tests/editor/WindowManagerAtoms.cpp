/*
 * Creates a fixed set of window manager atoms on an X connection of its own and holds that
 * connection until destruction; without a display it does nothing.
 */
#include "tests/editor/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

WindowManagerAtoms::WindowManagerAtoms()
{
    auto* x = XOpenDisplay (nullptr);
    display = x;
    if (x == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS", "_NET_WM_PID", "_NET_WM_PING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "WM_STATE", "WM_CHANGE_STATE",
                              "WM_TAKE_FOCUS", "WM_DELETE_WINDOW" })
        XInternAtom (x, name, False);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}
