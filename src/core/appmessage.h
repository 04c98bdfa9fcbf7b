// TilmakMessage: the small message value the application's filter looks at before the user
// interface handles anything: a hotkey with its binding's id, or a timer tick with its timer id.
#pragma once

struct TilmakMessage {
    enum class Kind { HotKey, Timer, Other };

    Kind kind = Kind::Other;
    int id = 0; // binding id for HotKey, timer id for Timer

    static TilmakMessage HotKey(int nId) { return {Kind::HotKey, nId}; }
    static TilmakMessage Timer(int nId) { return {Kind::Timer, nId}; }
};
