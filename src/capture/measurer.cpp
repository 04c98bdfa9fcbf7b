#include "capture/measurer.h"

#include <utility>

#include "capture/settledetector.h"

MeasureCorrection CMeasurer::BeforeDrag(std::shared_ptr<const CScreenBitmap> now, std::int64_t reachX,
                                        std::int64_t reachY, bool& measuredBefore)
{
    MeasureCorrection correction;
    measuredBefore = m_bPending;
    if (m_bPending) {
        correction = Finish(now.get(), nullptr, reachX, reachY);
    } else if (m_measuredOn && now && !GrabsAgree(*m_measuredOn, *now)) {
        // The map went on after its drag was measured (a glide slowing down looks still for a
        // moment): that movement belongs to the total too.
        const OverlapResult r = FindOverlap(*m_measuredOn, *now, 0, 0);
        correction.alongX = m_bMeasuredAlongX;
        if (r.verdict == OverlapVerdict::Moved)
            correction.by = m_bMeasuredAlongX ? r.dx : r.dy;
        correction.lost = r.verdict == OverlapVerdict::NoOverlap;
        measuredBefore = correction.by != 0 || correction.lost;
    }
    m_measuredOn.reset();
    m_before = std::move(now);
    return correction;
}

void CMeasurer::AfterDrag(bool alongX, std::int64_t planned, std::uint64_t now)
{
    m_bPending = true;
    m_bAlongX = alongX;
    m_nPlanned = planned;
    m_latest.reset();
    m_dragTime = now;
    m_stillSince = m_dragTime;
}

bool CMeasurer::Tick(std::unique_ptr<CScreenBitmap> grab, std::uint64_t now, std::int64_t reachX, std::int64_t reachY,
                     MeasureCorrection& correction)
{
    if (!grab) {
        correction = Finish(nullptr, nullptr, reachX, reachY);
        return true;
    }
    if (!m_latest || !GrabsAgree(*m_latest, *grab)) {
        m_latest = std::move(grab);
        m_stillSince = now;
    }
    const std::uint64_t still = now - m_stillSince;
    const bool capped = now - m_dragTime >= kMeasureCapMs;
    if (still >= kSettleQuietMs || capped) {
        // A map that has not begun to move yet looks still too: a measurement that finds no
        // movement, or nothing alike, waits for a longer quiet.
        const OverlapResult r = m_before ? MeasureOverlap(*m_before, *m_latest, m_bAlongX ? m_nPlanned : 0,
                                                          m_bAlongX ? 0 : m_nPlanned, reachX, reachY)
                                         : OverlapResult{};
        if (r.verdict == OverlapVerdict::Verified || r.verdict == OverlapVerdict::Moved ||
            still >= kSettleLongQuietMs || capped) {
            const bool alongX = m_bAlongX;
            std::shared_ptr<const CScreenBitmap> measuredOn = std::move(m_latest);
            correction = Finish(measuredOn.get(), &r, reachX, reachY);
            m_measuredOn = std::move(measuredOn);
            m_bMeasuredAlongX = alongX;
            return true;
        }
    }
    return false;
}

MeasureCorrection CMeasurer::Finish(const CScreenBitmap* after, const OverlapResult* pMeasured, std::int64_t reachX,
                                    std::int64_t reachY)
{
    std::int64_t moved = m_nPlanned;
    bool lost = false;
    if (m_before && after) {
        const std::int64_t expectX = m_bAlongX ? m_nPlanned : 0, expectY = m_bAlongX ? 0 : m_nPlanned;
        OverlapResult r = pMeasured ? *pMeasured : MeasureOverlap(*m_before, *after, expectX, expectY, reachX, reachY);
        // Nothing alike near the planned place: the map went further (it glided), or anywhere.
        if (r.verdict == OverlapVerdict::NoMatch)
            r = FindOverlap(*m_before, *after, expectX, expectY);
        if (r.verdict == OverlapVerdict::Verified || r.verdict == OverlapVerdict::Moved)
            moved = m_bAlongX ? r.dx : r.dy;
        else if (r.verdict == OverlapVerdict::NoMovement)
            moved = 0;
        lost = r.verdict == OverlapVerdict::NoOverlap;
    }
    const MeasureCorrection correction{m_bAlongX, moved - m_nPlanned, lost};
    DropPending();
    return correction;
}

void CMeasurer::Drop()
{
    DropPending();
    m_measuredOn.reset();
}

void CMeasurer::DropPending()
{
    m_bPending = false;
    m_bAlongX = true;
    m_nPlanned = 0;
    m_before.reset();
    m_latest.reset();
    m_dragTime = m_stillSince = 0;
}
