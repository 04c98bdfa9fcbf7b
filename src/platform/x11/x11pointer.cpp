#include "platform/x11/x11pointer.h"

#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/x11/x11connection.h"

CX11Pointer::CX11Pointer(std::shared_ptr<CX11Connection> connection, std::chrono::milliseconds settle)
    : m_connection(std::move(connection)), m_settle(settle)
{}

void CX11Pointer::Settle() const
{
    XSync(m_connection->GetDisplay(), False);
    if (m_settle.count() > 0)
        std::this_thread::sleep_for(m_settle);
}

void CX11Pointer::MoveTo(int x, int y)
{
    Display* pDisplay = m_connection->GetDisplay();
    XTestFakeMotionEvent(pDisplay, m_connection->GetScreenNumber(), x, y, CurrentTime);
    // Each event leaves at once: the map program must see the press where the pointer is now.
    XFlush(pDisplay);
    if (m_pressedButton)
        m_hold.Moved();
    if (m_pressedButton && m_bMovePause)
        Settle(); // a drag's move is taken before the next move or the release
}

unsigned CX11Pointer::LeftButton() const
{
    // XTest presses physical buttons, which the pointer mapping turns into logical ones; the map
    // program must see logical button 1 whatever the user's mapping.
    unsigned char map[256];
    const int count = XGetPointerMapping(m_connection->GetDisplay(), map, sizeof map);
    for (int i = 0; i < count; ++i)
        if (map[i] == 1)
            return static_cast<unsigned>(i + 1);
    return 1;
}

bool CX11Pointer::ModifierKeyHeld() const
{
    Display* pDisplay = m_connection->GetDisplay();
    char keys[32];
    XQueryKeymap(pDisplay, keys);
    XModifierKeymap* modmap = XGetModifierMapping(pDisplay);
    if (!modmap)
        return false;
    bool bHeld = false;
    for (int i = 0; i < 8 * modmap->max_keypermod && !bHeld; ++i) {
        const unsigned code = modmap->modifiermap[i];
        bHeld = code != 0 && (keys[code / 8] >> (code % 8) & 1);
    }
    XFreeModifiermap(modmap);
    return bHeld;
}

void CX11Pointer::LeftButtonDown()
{
    Display* pDisplay = m_connection->GetDisplay();
    // The press carries the keyboard's modifiers, and map programs give a held Ctrl, Shift or Alt
    // a meaning of its own (one blurs the picture, a web map zooms to a box). The hotkey that asked
    // for this drag is usually still held: the press waits until the keys are let go.
    const auto giveUp = std::chrono::steady_clock::now() + kModifierWait;
    while (ModifierKeyHeld() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_pressedButton = LeftButton();
    Settle(); // the move to the press point is taken before the press
    XTestFakeButtonEvent(pDisplay, m_pressedButton, True, CurrentTime);
    Settle(); // and the press before the move that drags
    m_hold.Moved();
}

void CX11Pointer::LeftButtonUp()
{
    Display* pDisplay = m_connection->GetDisplay();
    if (m_pressedButton && m_hold.Get().count() > 0) {
        XSync(pDisplay, False);
        m_hold.Wait();
    }
    XTestFakeButtonEvent(pDisplay, m_pressedButton ? m_pressedButton : LeftButton(), False, CurrentTime);
    m_pressedButton = 0;
    XFlush(pDisplay);
}

void CX11Pointer::Flush()
{
    // A round trip: the server has taken every event before the caller goes on to wait for the
    // map program to redraw.
    XSync(m_connection->GetDisplay(), False);
}
