// CX11LockState: the lock keys' indicators read from the X server through the keyboard
// extension. The indicator numbers are looked up once; each Read is one round trip.
#pragma once

#include <memory>

#include "platform/lockstate.h"

class CX11Connection;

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
