#pragma once

/** A bare X server has none of the window-manager atoms, and the framework sets window
    properties through them as soon as a window exists; creating them first keeps every
    window request valid. The connection stays open for the object's life, because a server
    whose last client leaves resets itself and forgets the atoms; create it before the framework
    opens the display and let it outlive the framework. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    void* display = nullptr;
};
