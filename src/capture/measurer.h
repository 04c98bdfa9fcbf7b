// CMeasurer: measures what each drag of a size page really added to the map's total. The region
// is grabbed before the drag and, once the map has settled after it, measured against that grab
// with the overlap the capture checks its steps with. A map program that pans a few pixels more or
// less, or stops at the map's edge, is measured as it moved; a drag it missed adds nothing. Where
// the grabs cannot tell (a featureless stretch, nothing alike), the drag's planned length counts.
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
    // Forgets a drag waiting (a total the page takes stands as planned).
    void Drop();

private:
    MeasureCorrection Finish(const CScreenBitmap* after, const OverlapResult* pMeasured, std::int64_t reachX,
                             std::int64_t reachY);

    bool m_bPending = false;
    bool m_bAlongX = true;
    std::int64_t m_nPlanned = 0; // what the drag added to the total as planned
    std::shared_ptr<const CScreenBitmap> m_before;
    std::unique_ptr<CScreenBitmap> m_latest;
    std::uint64_t m_dragTime = 0;
    std::uint64_t m_stillSince = 0;
};
