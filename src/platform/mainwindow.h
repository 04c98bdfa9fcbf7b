// IMainWindow: what the capture needs of the program's own main window: bringing it in front of
// the map program when a capture has finished, so the user sees the result.
#pragma once

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // Raises and activates the main window.
    virtual void BringToFront() = 0;
};
