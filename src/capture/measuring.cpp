// Measuring the map's total with drags: the measurer finds what each drag of a size page really
// moved the map; the document moves the grid position and the total by the difference and tells
// the views, the open size page among them.
#include "capture/tilmakdoc.h"
#include "platform/mainwindowtimer.h"

void CTilmakDoc::BeginMeasuredDrag()
{
    bool measuredBefore = false;
    const MeasureCorrection correction =
        m_measurer.BeforeDrag(GrabRegion(), GetMarginX(), GetMarginY(), measuredBefore);
    if (!measuredBefore)
        return;
    if (IMainWindowTimer* pTimer = m_platform.pTimer)
        pTimer->KillTimer(kMeasureTimerId);
    ApplyMeasure(correction);
}

void CTilmakDoc::EndMeasuredDrag(bool alongX, std::int64_t planned)
{
    m_measurer.AfterDrag(alongX, planned, m_clock.NowMs());
    ArmTimer(kMeasureTimerId, kSettleIntervalMs);
}

void CTilmakDoc::OnMeasureTick()
{
    if (!m_measurer.IsPending() || (m_nMode != CaptureMode::MeasuringWidth && m_nMode != CaptureMode::MeasuringHeight))
        return;
    const std::uint64_t now = m_clock.NowMs();
    MeasureCorrection correction;
    if (!m_measurer.Tick(GrabRegion(), now, GetMarginX(), GetMarginY(), correction)) {
        ArmTimer(kMeasureTimerId, kSettleIntervalMs);
        return;
    }
    if (IMainWindowTimer* pTimer = m_platform.pTimer)
        pTimer->KillTimer(kMeasureTimerId);
    ApplyMeasure(correction);
}

void CTilmakDoc::ApplyMeasure(const MeasureCorrection& correction)
{
    if (correction.lost) {
        UpdateAllViews(nullptr, kHintMapMeasureLost);
        return;
    }
    if (correction.by == 0)
        return;
    if (correction.alongX) {
        m_walk.MoveTo(m_walk.GetPosX() + correction.by, m_walk.GetPosY());
        m_nMapWidth = static_cast<int>(std::int64_t(m_walk.GetPosX()) + m_rcRegion.Width());
        UpdateAllViews(nullptr, kHintMapWidthMeasured);
    } else {
        m_walk.MoveTo(m_walk.GetPosX(), m_walk.GetPosY() + correction.by);
        m_nMapHeight = static_cast<int>(std::int64_t(m_walk.GetPosY()) + m_rcRegion.Height());
        UpdateAllViews(nullptr, kHintMapHeightMeasured);
    }
}

void CTilmakDoc::DropMeasure()
{
    if (m_measurer.IsPending())
        if (IMainWindowTimer* pTimer = m_platform.pTimer)
            pTimer->KillTimer(kMeasureTimerId);
    m_measurer.Drop();
}
