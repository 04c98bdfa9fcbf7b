// The lock keys' state (Caps Lock, Num Lock, Scroll Lock) as the keyboard's indicators show it,
// for the status bar. Read from the X server: the keys may change while another program has
// the keyboard, and no event of ours tells.
#pragma once

#include <memory>

class CX11Connection;

struct LockState {
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;
    bool operator==(const LockState&) const = default;
};

class CX11LockState {
public:
    explicit CX11LockState(std::shared_ptr<CX11Connection> connection);

    // One round trip to the server. All off when the server has no keyboard extension.
    LockState Read() const;

private:
    std::shared_ptr<CX11Connection> m_connection;
    bool m_bXkb = false;
    int m_nCaps = -1; // indicator numbers, -1 when the keymap has no such indicator
    int m_nNum = -1;
    int m_nScroll = -1;
};
