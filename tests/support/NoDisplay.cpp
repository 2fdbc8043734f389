#include "tests/support/TestDisplay.h"

#include <cstdlib>

// For tests that show nothing on screen. JUCE opens a display all the same once anything asks
// for the desktop, the one DISPLAY names or else ":0.0", which may be another process's server
// and go away under it. A display name of an unknown transport makes that attempt fail at once,
// without a connection, and JUCE goes on without a display.
bool prepareTestDisplay()
{
    return setenv ("DISPLAY", "none/:0", 1) == 0;
}
