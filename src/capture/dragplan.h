// Planning one left-button drag of the map program's map inside the capture region, and making
// it with the pointer. The release point lies one margin inside the edge the pointer moves toward
// and the press point the drag's length back from it, so the whole drag stays inside the region.
// A walk step drags by the step (the short last step at the map's edge), pressed further back by
// the lead learned for its axis; the "10" directions drag by a tenth of the region.
#pragma once

#include <chrono>
#include <cstdint>

#include "capture/dragdirection.h"
#include "platform/rect.h"

class IPointer;

// A drag's first move after the press, toward the release point, once a step's drag has been
// missed twice. Web maps take the first move beyond their click tolerance to pick the map up and
// follow the pointer only from there: a drag made of one move does not move them at all, and one
// with this first move moves them by the drag less it, which the capture then learns to add (the
// drag's lead).
inline constexpr int kDragPickup = 12;

// What a drag is for: the walk's drags differ from the others in length and lead, and only the
// measuring modes' drags move the grid position along their axis.
enum class DragPurpose {
    Capture,
    MeasureWidth,
    MeasureHeight,
    Other,
};

struct DragRequest {
    DragDirection direction = DragDirection::None;
    DragPurpose purpose = DragPurpose::Other;
    CRect region;
    std::int64_t posX = 0; // the grid position before the drag
    std::int64_t posY = 0;
    std::int64_t mapWidth = 0; // as far as the walk goes
    std::int64_t mapHeight = 0;
    int leadX = 0; // added to a walk step's drag along each axis
    int leadY = 0;
    bool pickup = false; // begin with a short first move (kDragPickup)
};

struct DragPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

struct DragPlan {
    bool valid = false; // false for no such direction: nothing to drag
    DragPoint press;
    DragPoint first; // the pickup move; the press point when there is none
    DragPoint release;
    bool hasFirst = false;
    std::int64_t newX = 0; // the grid position after the drag
    std::int64_t newY = 0;
};

DragPlan PlanDrag(const DragRequest& request);

// A drag whose pointer travels (travelX, travelY) inside the region, each axis no further than
// its press and release a margin inside the region allow; the grid position is the caller's.
DragPlan PlanTravelDrag(const CRect& region, std::int64_t travelX, std::int64_t travelY);

// Press, drag, release, then park the pointer in the screen's corner, out of the next grab. The
// release comes once the button has been held still for releaseHold (0: at once).
void PerformDrag(IPointer& pointer, const DragPlan& plan, std::chrono::milliseconds pressPause, bool movePause,
                 std::chrono::milliseconds releaseHold);
