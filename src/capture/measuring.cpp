// Measuring the map's total with drags: each drag adds what the map really moved along the page's
// dimension, found from the overlap of the region grabbed before the drag and once the map has
// settled after it, the same measurement the capture checks its steps with. A map program that
// pans a few pixels more or less, or stops at the map's edge, is measured as it moved; a drag it
// missed adds nothing. Where the grabs cannot tell (a featureless stretch, nothing alike), the
// drag's planned length counts, as it did before there was a measurement.
#include "capture/tilmakdoc.h"
#include "platform/mainwindowtimer.h"

void CTilmakDoc::BeginMeasuredDrag()
{
    std::shared_ptr<const CScreenBitmap> now = GrabRegion();
    // A drag that comes before the last one has been measured: the map as it stands now is both
    // the end of that one and the start of this one.
    if (m_measure.pending)
        FinishMeasure(now.get());
    m_measure.before = std::move(now);
}

void CTilmakDoc::EndMeasuredDrag(bool alongX, std::int64_t planned)
{
    MeasureCheck& m = m_measure;
    m.pending = true;
    m.alongX = alongX;
    m.planned = planned;
    m.latest.reset();
    m.dragTime = Now();
    m.stillSince = m.dragTime;
    if (!m_platform.pClock)
        m_check.countedTime += kSettleIntervalMs;
    if (IMainWindowTimer* pTimer = m_platform.pTimer)
        pTimer->SetTimer(kMeasureTimerId, kSettleIntervalMs);
}

void CTilmakDoc::OnMeasureTick()
{
    MeasureCheck& m = m_measure;
    if (!m.pending || (m_nMode != CaptureMode::MeasuringWidth && m_nMode != CaptureMode::MeasuringHeight))
        return;
    const std::uint64_t now = Now();
    std::unique_ptr<CScreenBitmap> grab = GrabRegion();
    if (!grab) {
        FinishMeasure(nullptr);
        return;
    }
    if (!m.latest || !GrabsAgree(*m.latest, *grab)) {
        m.latest = std::move(grab);
        m.stillSince = now;
    }
    const std::uint64_t still = now - m.stillSince;
    const bool capped = now - m.dragTime >= kMeasureCapMs;
    if (still >= kSettleQuietMs || capped) {
        // A map that has not begun to move yet looks still too: a measurement that finds no
        // movement, or nothing alike, waits for a longer quiet.
        const OverlapResult r = m.before ? MeasureOverlap(*m.before, *m.latest, m.alongX ? m.planned : 0,
                                                          m.alongX ? 0 : m.planned, GetMarginX(), GetMarginY())
                                         : OverlapResult{};
        if (r.verdict == OverlapVerdict::Verified || r.verdict == OverlapVerdict::Moved ||
            still >= kSettleLongQuietMs || capped) {
            FinishMeasure(m.latest.get(), &r);
            return;
        }
    }
    if (!m_platform.pClock)
        m_check.countedTime += kSettleIntervalMs;
    if (IMainWindowTimer* pTimer = m_platform.pTimer)
        pTimer->SetTimer(kMeasureTimerId, kSettleIntervalMs);
}

void CTilmakDoc::FinishMeasure(const CScreenBitmap* after, const OverlapResult* pMeasured)
{
    MeasureCheck& m = m_measure;
    std::int64_t moved = m.planned;
    if (m.before && after) {
        const OverlapResult r = pMeasured ? *pMeasured
                                          : MeasureOverlap(*m.before, *after, m.alongX ? m.planned : 0,
                                                           m.alongX ? 0 : m.planned, GetMarginX(), GetMarginY());
        if (r.verdict == OverlapVerdict::Verified || r.verdict == OverlapVerdict::Moved)
            moved = m.alongX ? r.dx : r.dy;
        else if (r.verdict == OverlapVerdict::NoMovement)
            moved = 0;
    }
    const bool alongX = m.alongX;
    const std::int64_t correction = moved - m.planned;
    DropMeasure();
    if (correction == 0)
        return;
    if (alongX) {
        m_nPosX = static_cast<int>(m_nPosX + correction);
        m_nMapWidth = static_cast<int>(std::int64_t(m_nPosX) + m_rcRegion.Width());
        UpdateAllViews(nullptr, kHintMapWidthMeasured);
    } else {
        m_nPosY = static_cast<int>(m_nPosY + correction);
        m_nMapHeight = static_cast<int>(std::int64_t(m_nPosY) + m_rcRegion.Height());
        UpdateAllViews(nullptr, kHintMapHeightMeasured);
    }
}

void CTilmakDoc::DropMeasure()
{
    if (m_measure.pending)
        if (IMainWindowTimer* pTimer = m_platform.pTimer)
            pTimer->KillTimer(kMeasureTimerId);
    m_measure = MeasureCheck();
}
