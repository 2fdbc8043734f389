#pragma once

#include <sys/types.h>

/** A private X server for the editor tests when the machine has no display: Xvfb picks a free
    display number itself and tells it through a pipe, so parallel test runs never collide.

    JUCE sets up Xlib for threads and installs its forgiving X error handlers only inside a
    JUCEApplication; a host that is not one must do both itself, before any window exists, or
    the first harmless error (a window-manager atom that a bare server lacks) ends the process. */
class VirtualDisplay
{
public:
    /** Starts Xvfb and points DISPLAY at it, unless DISPLAY is already set; prepares Xlib. */
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

private:
    pid_t server = -1;
};
