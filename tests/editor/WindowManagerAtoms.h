#pragma once

/** A bare X server has none of the window-manager atoms, and the framework sets window
    properties through them as soon as a window exists; creating them first keeps every
    window request valid. Call before the framework opens the display. */
void createWindowManagerAtoms();
