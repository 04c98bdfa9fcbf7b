// CSerpentineWalk: where the capture stands on the map's grid and which way it goes on. The grid
// position is the top-left corner of the tile the region shows, in map pixels. A capture walks
// right along the first row, down, left along the next, ... and ends in a bottom corner; the row
// turn is two drags (down, then the new row's direction), the second one kept pending.
//
// Where the map was found to end before the typed totals (drags the map no longer follows), the
// walk ends its rows or columns there. A tile pasted where the map really was, off the planned
// grid, marks the walk off grid: the margins' shares no longer meet.
#pragma once

#include <cstdint>

#include "capture/dragdirection.h"

// The walk as it stands, as it is kept for a crash and restored after a missed drag.
struct WalkState {
    int posX = 0;
    int posY = 0;
    DragDirection direction = DragDirection::Right;
    DragDirection pendingDir = DragDirection::None;
};

// The map's extent for the walk, and the region's size: what decides turns and the end.
struct WalkExtent {
    std::int64_t mapWidth = 0;
    std::int64_t mapHeight = 0;
    std::int64_t regionWidth = 0;
    std::int64_t regionHeight = 0;
};

// Where the map was found to end before the typed totals; -1 where it was not.
struct MapEnd {
    int right = -1;
    int bottom = -1;
};

class CSerpentineWalk {
public:
    int GetPosX() const { return m_nPosX; }
    int GetPosY() const { return m_nPosY; }
    DragDirection GetDirection() const { return m_nDirection; }
    DragDirection GetPendingDir() const { return m_nPendingDir; }
    WalkState GetState() const { return {m_nPosX, m_nPosY, m_nDirection, m_nPendingDir}; }

    // Back to a state kept before (a crash, a drag the map program missed).
    void Restore(const WalkState& state);
    // At the top-left tile, moving in direction, no row turn pending.
    void Start(DragDirection direction);
    void SetDirection(DragDirection direction) { m_nDirection = direction; }
    void MoveTo(std::int64_t x, std::int64_t y);
    // The tile went where the map really was, (dx, dy) from the planned place.
    void Shift(int dx, int dy);

    // The direction a capture drags in when asked for `asked`: a row turn kept pending decides
    // whatever was asked; at a row's end it turns down and keeps the new row's direction pending.
    // None when the walk has reached its last tile (a row turn that was pending is used up).
    DragDirection Next(DragDirection asked, const WalkExtent& extent);
    // The typed totals, less what the map was found to end before.
    WalkExtent Bounded(const WalkExtent& typed) const;

    // However often it was dragged that way, the map did not move: the row (the walk) ends here.
    // Returns where that puts the map's edge before the typed totals.
    MapEnd StopAt(DragDirection direction, const WalkExtent& typed);
    // A tile went in after a drag in direction: a new row is free to run to its end again.
    void TileAfter(DragDirection direction);

    bool IsOffGrid() const { return m_bOffGrid; }
    // The walk reached its last tile (also where the map ended before the typed totals).
    bool HasEnded() const { return m_bEnded; }
    void SetEnded(bool ended) { m_bEnded = ended; }
    // A new capture: nothing known of where the map ends, on the grid, not ended.
    void ForgetEnds();

private:
    int m_nPosX = 0; // grid position: left edge of the current tile in the mosaic
    int m_nPosY = 0; //                top edge
    DragDirection m_nDirection = DragDirection::Right;
    DragDirection m_nPendingDir = DragDirection::None; // after a row turn: Right or Left
    bool m_bOffGrid = false;
    bool m_bRowEnd = false; // the map would not move further along the row
    bool m_bMapEnd = false; // the map would not move further down
    int m_nKnownRight = -1; // where the map was found to end before the typed total, -1 unknown
    int m_nKnownBottom = -1;
    bool m_bEnded = false;
};
