// DragDirection: which way the capture drags the map program's map. The first four drag by the
// walk's step, the "10" ones by a tenth of the region. The values are those of the hotkeys that
// ask for them (and of the recovery record), so a direction converts to and from them unchanged.
#pragma once

#include "platform/hotkeyids.h"

enum class DragDirection : int {
    None = 0, // no drag: no row turn pending, or the drag before the first tile
    Right = CAPDIR_RIGHT,
    Left = CAPDIR_LEFT,
    Down = CAPDIR_DOWN,
    Up = CAPDIR_UP,
    Right10 = CAPDIR_RIGHT10,
    Left10 = CAPDIR_LEFT10,
    Down10 = CAPDIR_DOWN10,
    Up10 = CAPDIR_UP10,
};

// The drag a direction hotkey asks for; None for any other hotkey.
constexpr DragDirection DirectionOfHotKey(int id)
{
    return id >= CAPDIR_RIGHT && id <= CAPDIR_UP10 ? static_cast<DragDirection>(id) : DragDirection::None;
}

// A walk step: one of the three directions the serpentine walk drags in, whose movement the next
// grab is checked against.
constexpr bool IsWalkStep(DragDirection d)
{
    return d == DragDirection::Right || d == DragDirection::Left || d == DragDirection::Down;
}
