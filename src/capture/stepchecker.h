// CStepChecker: checks each step of a capture by the new tile's overlap with the tile before, and
// learns how the map program takes the capture's drags. It keeps the last pasted tile's raw grab,
// the map's planned movement since (a walk step, or several by hand) and the walk as it stood
// then, so that a drag the map program missed can be made again from there.
//
// From the drags the map missed it learns to press more slowly, to pause between the moves and to
// pick the map up with a short first move; from steps that fall short by the same amount twice,
// the lead to add to the drags along that axis. After a few misses of one step the map is taken
// to end there. From a map that went further than a drag took it (it glided on after the release),
// to hold each release still, so that the map sees no speed to glide with.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "capture/capturereport.h"
#include "capture/dragdirection.h"
#include "capture/overlapcheck.h"
#include "capture/walk.h"
#include "platform/screen.h"

// Drags of one step, pressed with at least the safe pause, before the map is taken not to move any
// further that way.
inline constexpr int kMaxDragTries = 3;
// The pointer's pause before and after the press. A capture starts quick, as most map programs
// take a press among the moves around it; each drag the map program misses doubles the pause for
// the rest of the capture, up to the longest. Drags outside a capture (measuring) take the safe
// one, as nothing there notices a missed drag.
inline constexpr std::chrono::milliseconds kQuickPressPause{10};
inline constexpr std::chrono::milliseconds kSafePressPause{25};
inline constexpr std::chrono::milliseconds kLongestPressPause{100};
// The largest lead a drag is given: a map that falls shorter than this behind the pointer is
// taken to have stopped (at its edge, or stuck), not to lag.
inline constexpr int kMaxDragLead = 32;
// A map that stands this much further along a drag than the drag and its lead took it has glided
// on after the release; less is the rounding of a scaled output.
inline constexpr int kGlideLeast = 3;

// How the capture's drags are made, as learned so far.
struct DragStyle {
    std::chrono::milliseconds pressPause = kQuickPressPause;
    bool movePause = false; // each move of a drag is paused after: the map has missed a drag
    bool pickup = false;    // the drags begin with a short first move
    // Pixels added to the drags along each axis, for a map that moves that much less than the
    // pointer travels.
    int leadX = 0;
    int leadY = 0;
    // The map has glided on after a drag: every release is held still (kStillReleaseHold) from
    // then on. Not before, as the hold costs each drag its length and most maps never glide.
    bool holdRelease = false;
};

// What the checker compares the next grab with: the last tile and where the map should stand
// against it.
struct StepExpectation {
    const CScreenBitmap* previous = nullptr;
    std::int64_t expectX = 0;
    std::int64_t expectY = 0;
};

// What a grab means.
struct StepVerdict {
    // Verified, Corrected (by offsetX, offsetY: the tile goes where the map really is), Unverified,
    // First, or Failed for a refused grab; for a missed drag, the check the tile would have had.
    SeamCheck check = SeamCheck::First;
    int offsetX = 0;
    int offsetY = 0;
    DragDirection direction = DragDirection::None; // the drag checked; None when none was pending
    // The map still shows the tile before: nothing to paste, the walk goes back to `back`, so that
    // the next drag makes the same step again.
    bool missed = false;
    WalkState back;
    // Missed so often that the map is taken to end there, in `direction`.
    bool mapEnds = false;
    // The current tile grabbed again, with no drag since: no new tile.
    bool again = false;
    int redrags = 0; // drags missed since the last tile (this one included when missed)
    // Nowhere near the planned place. `found`: the whole overlap with the last tile was searched
    // and the map stands (foundX, foundY) from it, too far off for the tile to go there; `lost`:
    // no overlap with the last tile remains at all. Either way nothing is pasted: the map is to be
    // brought back (CMapFinder).
    bool found = false;
    std::int64_t foundX = 0;
    std::int64_t foundY = 0;
    bool lost = false;
};

class CStepChecker {
public:
    // A new capture: nothing to compare with, nothing learned; the walk stands at `at`.
    void Reset(const WalkState& at);
    // A drag of the capture in direction, moving the grid position by (dx, dy): a walk step is
    // checked by the next grab; any other drag leaves nothing to compare with.
    void OnDrag(DragDirection direction, std::int64_t dx, std::int64_t dy);
    // A drag that brings the map back toward the place the pending step planned: the next grab is
    // checked against the same expectation.
    void OnCorrectiveDrag()
    {
        m_bDragPending = true;
        m_bCorrecting = true;
    }
    bool IsDragPending() const { return m_bDragPending; }
    StepExpectation GetExpectation() const { return {m_previous.get(), m_nExpectX, m_nExpectY}; }
    const DragStyle& GetDragStyle() const { return m_style; }

    // What `grab` means after the drags since the last tile; reachX and reachY: how far a drag may
    // go astray. `measured` is its overlap with the last tile where the caller measured it already.
    StepVerdict Check(const CScreenBitmap* grab, const std::optional<OverlapResult>& measured, std::int64_t reachX,
                      std::int64_t reachY);
    // The grab went in as a tile, the walk standing at `at`: the next one is compared with it.
    // `whole`: it went in with its margins (off the planned grid).
    void Accept(std::shared_ptr<const CScreenBitmap> tile, const WalkState& at, bool whole = false);

private:
    void LearnDragLead(DragDirection direction, int offsetX, int offsetY);
    // The map went further along the drag than planned, or nowhere near: it glided.
    void LearnGlide(DragDirection direction, const OverlapResult& r);
    void MissedDrag(StepVerdict& verdict);
    bool SearchWhole(const CScreenBitmap& grab, std::int64_t reachX, std::int64_t reachY, StepVerdict& verdict);

    std::shared_ptr<const CScreenBitmap> m_previous; // the last pasted tile's raw grab
    bool m_bPreviousWhole = false;                   // it went in with its margins
    bool m_bDragPending = false;
    bool m_bCorrecting = false;  // the pending drag brings the map back: a map at the last tile is no missed step
    std::int64_t m_nExpectX = 0; // the map's planned movement since `m_previous`
    std::int64_t m_nExpectY = 0;
    DragDirection m_dragDirection = DragDirection::None;
    WalkState m_atPrevious; // the walk when `m_previous` was pasted: where a missed drag goes back to
    int m_nMissedDrags = 0; // in a row, of the same direction
    DragDirection m_missedDirection = DragDirection::None;
    int m_nRedrags = 0; // drags missed since the last tile
    DragStyle m_style;
    // The last step's shortfall along each axis, learned from once it repeats.
    int m_nLastShortX = 0;
    int m_nLastShortY = 0;
};
