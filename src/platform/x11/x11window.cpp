#include "platform/x11/x11window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/x11/x11connection.h"
#include "platform/x11/x11errortrap.h"

namespace {

// A window manager that follows the desktop conventions names its check window on the root.
bool HasWindowManager(Display* pDisplay, Window root)
{
    const Atom check = XInternAtom(pDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool bFound = XGetWindowProperty(pDisplay, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                           &after, &data) == Success &&
                        type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return bFound;
}

} // namespace

void X11ActivateWindow(CX11Connection& connection, unsigned long window, unsigned long userTime)
{
    Display* pDisplay = connection.GetDisplay();
    const Window root = connection.GetRootWindow();
    CX11ErrorTrap trap(pDisplay); // a window that has gone or is not viewable is not worth a crash

    if (HasWindowManager(pDisplay, root)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(pDisplay, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // on the user's behalf, as a task bar or pager asks
        event.xclient.data.l[1] = static_cast<long>(userTime ? userTime : CurrentTime);
        event.xclient.data.l[2] = 0;
        XSendEvent(pDisplay, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(pDisplay, window);
        XSetInputFocus(pDisplay, window, RevertToParent, CurrentTime);
    }
    trap.Sync();
}
