#include "platform/x11/x11windowrects.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/x11connection.h"
#include "platform/x11/x11errortrap.h"

namespace {

// The rectangle of a window, border included, in root coordinates.
bool RootRect(Display* pDisplay, Window window, Window root, CRect& rc)
{
    Window rootOut = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(pDisplay, window, &rootOut, &x, &y, &w, &h, &border, &depth))
        return false;
    Window child = 0;
    int rx = 0, ry = 0;
    // The translation gives the inside corner; the border lies around it.
    if (!XTranslateCoordinates(pDisplay, window, root, 0, 0, &rx, &ry, &child))
        return false;
    const int b = static_cast<int>(border);
    rc = CRect(rx - b, ry - b, rx + static_cast<int>(w) + b, ry + static_cast<int>(h) + b);
    return true;
}

// The window's ancestor among the root's children: the frame, or the window itself.
Window TopLevelOf(Display* pDisplay, Window window, Window root)
{
    for (int depth = 0; depth < 16; ++depth) {
        Window rootOut = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(pDisplay, window, &rootOut, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
    return 0;
}

bool HasProperty(Display* pDisplay, Window window, const char* name)
{
    const Atom atom = XInternAtom(pDisplay, name, True);
    if (atom == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool bFound = XGetWindowProperty(pDisplay, window, atom, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                           &after, &data) == Success &&
                        type != None;
    if (data)
        XFree(data);
    return bFound;
}

} // namespace

CX11WindowRects::CX11WindowRects(std::shared_ptr<CX11Connection> connection) : m_connection(std::move(connection)) {}

bool CX11WindowRects::GetRects(std::uint64_t window, WindowRects& rects)
{
    if (!m_connection || window == 0)
        return false;
    Display* pDisplay = m_connection->GetDisplay();
    const Window root = m_connection->GetRootWindow();
    CX11ErrorTrap trap(pDisplay); // the window may be gone
    const Window client = static_cast<Window>(window);
    const Window top = TopLevelOf(pDisplay, client, root);
    WindowRects out;
    bool bOk = top != 0 && RootRect(pDisplay, top, root, out.outer) && RootRect(pDisplay, client, root, out.client);
    if (bOk) {
        // A window manager marks the windows it has taken on; until then the frame is not there.
        out.bManaged = top != client || HasProperty(pDisplay, client, "WM_STATE");
    }
    if (!trap.Sync() || !bOk)
        return false;
    rects = out;
    return true;
}

bool CX11WindowRects::RequestClientRect(std::uint64_t window, const CRect& rc)
{
    if (!m_connection || window == 0 || rc.IsRectEmpty())
        return false;
    Display* pDisplay = m_connection->GetDisplay();
    const Window root = m_connection->GetRootWindow();
    const Window client = static_cast<Window>(window);
    CX11ErrorTrap trap(pDisplay);
    const Atom moveResize = XInternAtom(pDisplay, "_NET_MOVERESIZE_WINDOW", True);
    const bool bManagedByEwmh = moveResize != None && HasProperty(pDisplay, root, "_NET_SUPPORTING_WM_CHECK") &&
                                HasProperty(pDisplay, client, "WM_STATE");
    if (bManagedByEwmh) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = client;
        event.xclient.message_type = moveResize;
        event.xclient.format = 32;
        // Static gravity: the position is the window's own corner. x, y, width and height given;
        // sent as a pager would, on the user's behalf.
        event.xclient.data.l[0] = StaticGravity | (0xF << 8) | (2 << 12);
        event.xclient.data.l[1] = rc.left;
        event.xclient.data.l[2] = rc.top;
        event.xclient.data.l[3] = static_cast<long>(rc.Width());
        event.xclient.data.l[4] = static_cast<long>(rc.Height());
        XSendEvent(pDisplay, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XMoveResizeWindow(pDisplay, client, rc.left, rc.top, static_cast<unsigned>(rc.Width()),
                          static_cast<unsigned>(rc.Height()));
    }
    return trap.Sync();
}

void CX11WindowRects::AllowEverySize(std::uint64_t window)
{
    if (!m_connection || window == 0)
        return;
    Display* pDisplay = m_connection->GetDisplay();
    CX11ErrorTrap trap(pDisplay);
    XSizeHints* pHints = XAllocSizeHints();
    long supplied = 0;
    if (pHints && XGetWMNormalHints(pDisplay, static_cast<Window>(window), pHints, &supplied) &&
        (pHints->flags & (PResizeInc | PBaseSize))) {
        pHints->flags &= ~(PResizeInc | PBaseSize);
        XSetWMNormalHints(pDisplay, static_cast<Window>(window), pHints);
    }
    if (pHints)
        XFree(pHints);
    trap.Sync();
}
