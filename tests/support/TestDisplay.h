#pragma once

/** Gives the test process the display it needs, before JUCE starts and before any other thread
    exists; false when it cannot. */
bool prepareTestDisplay();
