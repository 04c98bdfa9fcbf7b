// CaptureCheck: what the capture keeps between a drag and the grab that checks it, and while it
// waits for the map to settle. The raw grab of the last pasted tile is kept so that the next
// tile's overlap with it can be measured; the walk's state from before the last drag is kept so
// that a drag the map program missed can be made again.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "capture/overlapcheck.h"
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
// A drag's first move after the press, toward the release point, once a step's drag has been
// missed twice.
// Web maps take the first move beyond their click tolerance to pick the map up and follow the
// pointer only from there: a drag made of one move does not move them at all, and one with this
// first move moves them by the drag less it, which the capture then learns to add (the drag's
// lead).
inline constexpr int kDragPickup = 12;
// The largest lead a drag is given: a map that falls shorter than this behind the pointer is
// taken to have stopped (at its edge, or stuck), not to lag.
inline constexpr int kMaxDragLead = 32;

struct WalkState {
    int posX = 0;
    int posY = 0;
    int direction = 1;
    int pendingDir = 0;
};

struct CaptureCheck {
    // The last pasted tile's raw grab, and the map's planned movement since (a walk step, or
    // several by hand).
    std::shared_ptr<const CScreenBitmap> previous;
    bool dragPending = false;
    std::int64_t expectX = 0;
    std::int64_t expectY = 0;
    int dragDirection = 0;
    WalkState atPrevious; // the walk when `previous` was pasted: where a missed drag goes back to
    int missedDrags = 0;  // in a row, of the same direction
    int missedDirection = 0;
    int redrags = 0; // drags missed since the last tile
    std::chrono::milliseconds pressPause = kQuickPressPause;
    bool pickup = false;    // the drags begin with a short first move (kDragPickup)
    bool movePause = false; // each move of a drag is paused after: the map has missed a drag
    // Pixels added to the drags along each axis, for a map that moves that much less than the
    // pointer travels; and the last step's shortfall along each axis, learned from once it repeats.
    int leadX = 0;
    int leadY = 0;
    int lastShortX = 0;
    int lastShortY = 0;

    // Settling.
    bool settling = false;
    std::unique_ptr<CScreenBitmap> latest; // the last grab while settling
    std::uint64_t dragTime = 0;
    std::uint64_t stillSince = 0;
    bool stretchChanged = false;     // the still stretch differs from `previous`: the map has begun to change
    bool sawChange = false;          // some grab since the drag differed from `previous`
    std::uint64_t changeSeenAt = 0;  // ... first at this time
    std::uint64_t longestAnswer = 0; // the longest from a drag to the first change seen after it
    std::uint64_t countedTime = 0;   // without a clock: the intervals waited
    std::uint64_t longestPause = 0;
    bool learned = false; // a drag that moved the map has settled in this capture
    bool haveResult = false;
    OverlapResult result;
    bool unsettled = false;

    // The walk after what the checks found.
    bool offGrid = false; // a tile went where the map was, off the planned grid
    bool rowEnd = false;  // the map would not move further along the row
    bool mapEnd = false;  // the map would not move further down
    int knownRight = -1;  // where the map was found to end before the typed total, -1 unknown
    int knownBottom = -1;
    bool walkEnded = false; // the walk reached its last tile
};

// A measuring drag waiting to be measured: the region before it, what it should have added to the
// total, and the map settling after it (grabbed every kSettleIntervalMs, as in a capture).
struct MeasureCheck {
    bool pending = false;
    bool alongX = true;
    std::int64_t planned = 0; // what the drag added to the total as planned
    std::shared_ptr<const CScreenBitmap> before;
    std::unique_ptr<CScreenBitmap> latest;
    std::uint64_t dragTime = 0;
    std::uint64_t stillSince = 0;
};
// The longest wait for the map after a measuring drag; then the last grab is measured.
inline constexpr std::uint64_t kMeasureCapMs = 3000;
