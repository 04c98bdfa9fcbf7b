#include "platform/x11/x11lockstate.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include "platform/x11/x11connection.h"

namespace {

// The number of the named indicator in the keymap, or -1.
int FindIndicator(Display* pDisplay, const char* name)
{
    const Atom atom = XInternAtom(pDisplay, name, True);
    if (atom == None)
        return -1;
    int nIndex = -1;
    if (!XkbGetNamedIndicator(pDisplay, atom, &nIndex, nullptr, nullptr, nullptr))
        return -1;
    return nIndex;
}

} // namespace

CX11LockState::CX11LockState(std::shared_ptr<CX11Connection> connection) : m_connection(std::move(connection))
{
    if (!m_connection)
        return;
    Display* pDisplay = m_connection->GetDisplay();
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    m_bXkb = XkbQueryExtension(pDisplay, &opcode, &event, &error, &major, &minor) != False;
    if (!m_bXkb)
        return;
    m_nCaps = FindIndicator(pDisplay, "Caps Lock");
    m_nNum = FindIndicator(pDisplay, "Num Lock");
    m_nScroll = FindIndicator(pDisplay, "Scroll Lock");
}

LockState CX11LockState::Read() const
{
    LockState state;
    if (!m_bXkb)
        return state;
    unsigned int bits = 0;
    if (XkbGetIndicatorState(m_connection->GetDisplay(), XkbUseCoreKbd, &bits) != Success)
        return state;
    auto lit = [bits](int nIndex) { return nIndex >= 0 && nIndex < 32 && (bits >> nIndex) & 1u; };
    state.bCaps = lit(m_nCaps);
    state.bNum = lit(m_nNum);
    state.bScroll = lit(m_nScroll);
    return state;
}
