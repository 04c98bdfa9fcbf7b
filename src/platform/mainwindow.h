// IMainWindow: what the capture needs of the program's own main window: bringing it in front of
// the map program when a capture has finished, so the user sees the result.
#pragma once

#include <string>

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // Raises and activates the main window.
    virtual void BringToFront() = 0;
    // Brings it back on the user's own request made elsewhere (a click on the program's
    // notification): activationToken is the desktop's token for that click, empty where it gave
    // none. A desktop that raises only the window the user asked for takes the token.
    virtual void Activate(const std::string& activationToken)
    {
        (void)activationToken;
        BringToFront();
    }
};
