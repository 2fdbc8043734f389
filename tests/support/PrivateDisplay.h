#pragma once

#include <sys/types.h>

/** An X server of the test process's own. JUCE opens a display as soon as anything touches the
    desktop, and so does the message thread of every JUCE plug-in a host loads; with DISPLAY unset
    it quietly takes ":0.0", which under a parallel run is often another test's server, and when
    that test ends the borrowed connection breaks and Xlib ends this process from whatever thread
    noticed. So the process always gets a server of its own, whatever DISPLAY says, and keeps it
    until it has ended.

    Xvfb picks a free display number itself and tells it through a pipe, so parallel test
    processes never collide.

    JUCE sets up Xlib for threads and installs its forgiving X error handlers only inside a
    JUCEApplication; a host that is not one must do both itself, before any window exists, or the
    first harmless error (a window-manager atom that a bare server lacks) ends the process. */
class PrivateDisplay
{
public:
    /** Starts Xvfb, points DISPLAY at it and prepares Xlib; call it on the main thread, before
        JUCE starts and before any other thread exists. */
    PrivateDisplay();
    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

    bool isRunning() const { return server > 0; }

private:
    pid_t server = -1;
};
