// IRemoteInput: pointer input that a remote-desktop session of the compositor takes from us, at
// positions in the coordinates of the screen-cast stream the session shares. Each call returns
// once the session has taken the event (false when it refused it or is gone).
#pragma once

class IRemoteInput {
public:
    virtual ~IRemoteInput() = default;
    virtual bool PointerMotionAbsolute(double x, double y) = 0;
    // button: a Linux input event code (BTN_LEFT for the left button).
    virtual bool PointerButton(int button, bool bPressed) = 0;
};
