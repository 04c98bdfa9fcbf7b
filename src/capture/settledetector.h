// CSettleDetector: after a drag of an automatic capture, says when the map program has finished
// redrawing. It is offered a grab of the region every kSettleIntervalMs and answers once the map
// has looked the same for a quiet period and its overlap with the tile before agrees, or has
// looked the same for longer still, or the wait has run out (the tile is then flagged unsettled).
//
// It learns from the capture's drags how the map redraws: how long it takes to answer a drag and
// how long it may pause between two redraws; a drag that shows nothing new is given up on (taken
// as missed) once several times the slowest answer has passed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "capture/overlapcheck.h"
#include "capture/stepchecker.h"
#include "platform/clock.h"
#include "platform/screen.h"

// The interval between grabs while the map settles.
inline constexpr unsigned kSettleIntervalMs = 15;
// The map must look the same for at least this long (three grabs in a row) before a grab is
// taken; more when it has been seen to pause between two redraws. The first drag's long quiet is
// where a map shows such pauses, so this need only cover a map that redraws at once.
inline constexpr std::uint64_t kSettleQuietMs = 30;
// Before the map has shown how it redraws (the first drag of a capture), a longer quiet.
inline constexpr std::uint64_t kSettleFirstQuietMs = 500;
// A grab whose overlap does not agree is taken only once the map has looked the same this long.
inline constexpr std::uint64_t kSettleLongQuietMs = 1000;
// A drag after which the map shows nothing new is taken as missed once this many times the map's
// slowest answer to a drag so far has passed since the drag, and no sooner than
// kMissedDragLeastMs; until the map has answered a drag, after kMissedDragFirstMs.
inline constexpr std::uint64_t kMissedDragAnswers = 4;
inline constexpr std::uint64_t kMissedDragLeastMs = 300;
inline constexpr std::uint64_t kMissedDragFirstMs = 3000;
// The longest wait after a drag; then the last grab is taken and the tile flagged.
inline constexpr std::uint64_t kSettleCapMs = 10000;

// What the wait found, for the check of the grab it ends with.
struct SettleOutcome {
    std::optional<OverlapResult> measured; // the grab's overlap with the tile before, where measured
    bool unsettled = false;                // the map was still changing when the wait ran out
};

class CSettleDetector {
public:
    // The time it waits by.
    explicit CSettleDetector(const IClock& clock) : m_clock(clock) {}

    // A new capture: nothing learned of how the map redraws.
    void Reset();
    // The capture dragged the map: the wait for it starts afresh.
    void OnDrag();
    // One grab while the map settles (null: refused); true once it is the one to take
    // (TakeGrab). `expect` is what the grab is checked against; reachX, reachY: how far a drag may
    // go astray.
    bool Offer(std::unique_ptr<CScreenBitmap> grab, const StepExpectation& expect, std::int64_t reachX,
               std::int64_t reachY);
    std::unique_ptr<CScreenBitmap> TakeGrab() { return std::move(m_latest); }
    // The wait is over, a grab is checked: what it found is handed on once.
    SettleOutcome Finish();

private:
    bool Done();

    const IClock& m_clock;
    bool m_bSettling = false;
    std::unique_ptr<CScreenBitmap> m_latest; // the last grab while settling
    std::uint64_t m_dragTime = 0;
    std::uint64_t m_stillSince = 0;
    bool m_bStretchChanged = false;    // the still stretch differs from the tile before: the map has begun to change
    bool m_bSawChange = false;         // some grab since the drag differed from the tile before
    std::uint64_t m_changeSeenAt = 0;  // ... first at this time
    std::uint64_t m_longestAnswer = 0; // the longest from a drag to the first change seen after it
    std::uint64_t m_longestPause = 0;
    bool m_bLearned = false; // a drag that moved the map has settled in this capture
    bool m_bHaveResult = false;
    OverlapResult m_result;
    bool m_bUnsettled = false;
};
