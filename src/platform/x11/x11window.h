// Bringing one of our top-level windows in front of the map program. The request goes through the
// window manager when there is one; window managers refuse plain requests from a program the user
// is not working in (and the user has been working in the map program), so it is sent as a
// request on the user's behalf, which is what it is: the end of a capture the user started. Without
// a window manager the window is raised and given the keyboard focus directly.
#pragma once

class CX11Connection;

// window: the X id of a top-level window of ours, mapped. userTime: the server time of the user's
// last action on our behalf (a hotkey press), or 0 when unknown.
void X11ActivateWindow(CX11Connection& connection, unsigned long window, unsigned long userTime);
