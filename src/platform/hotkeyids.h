// The command ids of the twelve hotkeys, the numbers they are registered under with the hotkey
// service. Ids 1 to 8 double as the capture document's direction codes: the first four drag by
// one step, the "10" ones by a tenth of the region.
#pragma once

enum HotKeyId : int {
    CAPDIR_RIGHT = 1,
    CAPDIR_LEFT = 2,
    CAPDIR_DOWN = 3,
    CAPDIR_UP = 4,
    CAPDIR_RIGHT10 = 5,
    CAPDIR_LEFT10 = 6,
    CAPDIR_DOWN10 = 7,
    CAPDIR_UP10 = 8,
    AUTOSTART = 9,
    AUTOSTOP = 10,
    STEP = 11,
    SNAP = 12,
};

constexpr int kHotKeyCount = 12;
