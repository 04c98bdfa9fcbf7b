// LockState: the lock keys' state (Caps Lock, Num Lock, Scroll Lock) as the keyboard's indicators
// show it, for the status bar. The window system reads it: the keys may change while another
// program has the keyboard, and no event of ours tells.
#pragma once

struct LockState {
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;
    bool operator==(const LockState&) const = default;
};
