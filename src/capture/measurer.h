// CMeasurer: measures what each drag of a size page really added to the map's total. The region
// is grabbed before the drag and, once the map has settled after it, measured against that grab
// with the overlap the capture checks its steps with. A map program that pans a few pixels more or
// less, or stops at the map's edge, is measured as it moved; a drag it missed adds nothing. Where
// the grabs cannot tell (a featureless stretch), the drag's planned length counts.
//
// A map that glides on after a drag moves further than dragged, and may go on after it looked
// still: a drag whose map is nowhere near its planned place is searched for over the whole overlap
// left, and a map found moved since its last measurement, when the next drag begins, adds that
// movement too. A map that went further than any overlap shows cannot be measured: the correction
// says so (`lost`), and the total is not to be trusted.
#pragma once

#include <cstdint>
#include <memory>

#include "capture/overlapcheck.h"
#include "platform/screen.h"

// The longest wait for the map after a measuring drag; then the last grab is measured.
inline constexpr std::uint64_t kMeasureCapMs = 3000;

// How far the map really moved against what a measured drag added to the total as planned.
struct MeasureCorrection {
    bool alongX = true;
    std::int64_t by = 0; // 0: the drag moved the map as planned
    bool lost = false;   // the map moved out of any overlap with where it was: by how much is unknown
};

class CMeasurer {
public:
    // A drag is waiting to be measured.
    bool IsPending() const { return m_bPending; }
    // Before a measuring drag: the region as it stands. A drag not measured yet is measured
    // against it, as the map as it stands now is both the end of that drag and the start of this
    // one: its correction, with `measuredBefore` true.
    MeasureCorrection BeforeDrag(std::shared_ptr<const CScreenBitmap> now, std::int64_t reachX, std::int64_t reachY,
                                 bool& measuredBefore);
    // After it, at time now: a drag along x (else y) that added planned to the total waits for the
    // map.
    void AfterDrag(bool alongX, std::int64_t planned, std::uint64_t now);
    // A grab while the map settles (null: refused), with the time before it was taken; true once the drag is measured,
    // with its correction; false while the map should be grabbed again after kSettleIntervalMs.
    bool Tick(std::unique_ptr<CScreenBitmap> grab, std::uint64_t now, std::int64_t reachX, std::int64_t reachY,
              MeasureCorrection& correction);
    // Forgets a drag waiting (a total the page takes stands as planned) and the last measurement.
    void Drop();

private:
    void DropPending();
    MeasureCorrection Finish(const CScreenBitmap* after, const OverlapResult* pMeasured, std::int64_t reachX,
                             std::int64_t reachY);

    bool m_bPending = false;
    bool m_bAlongX = true;
    std::int64_t m_nPlanned = 0; // what the drag added to the total as planned
    std::shared_ptr<const CScreenBitmap> m_before;
    // The grab the last measurement was taken on: a map that has moved from there since moved on
    // after the drag.
    std::shared_ptr<const CScreenBitmap> m_measuredOn;
    bool m_bMeasuredAlongX = true;
    std::unique_ptr<CScreenBitmap> m_latest;
    std::uint64_t m_dragTime = 0;
    std::uint64_t m_stillSince = 0;
};
