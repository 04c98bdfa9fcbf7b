// Stepping and automatic capture. A snap grabs the region, checks it against the tile before and
// pastes it where the map really is; a step is a snap and one drag on; automatic capture repeats
// steps on the main window's one-shot timer, waiting `delay` between a drag and the next grab so
// that the map program can redraw, until the last tile has been grabbed or the user stops it.
//
// With settling on, `delay` is only the least wait: the region is then offered to the settle
// detector every kSettleIntervalMs until it says the map is quiet.
#include <algorithm>
#include <new>
#include <utility>

#include "capture/geometry.h"
#include "capture/resumecheck.h"
#include "capture/tilmakdoc.h"
#include "platform/mainwindowtimer.h"

void CTilmakDoc::StartAutoCapture()
{
    if (m_auto.IsRunning())
        return;
    m_auto.Start(m_clock.NowMs(), static_cast<int>(m_report.GetTiles().size()));
    Notify(CaptureEvent::AutoStarted);
    Step();
}

void CTilmakDoc::StopAutoCapture()
{
    // A tick already armed still comes, and its step runs without arming another.
    const bool wasRunning = IsAutoCapturing();
    m_auto.Stop();
    FinishPaste(); // the mosaic holds every tile the report names
    if (wasRunning)
        Notify(CaptureEvent::AutoStopped);
}

void CTilmakDoc::Step()
{
    try {
        StepOnce();
    } catch (const std::bad_alloc&) {
        LoseTile(); // no memory for the grab: the mosaic stays as it is
    }
}

void CTilmakDoc::StepOnce()
{
    m_bTileLost = false;
    if (m_nMode == CaptureMode::Capturing && m_bConfirmEnd) {
        ConfirmMapEnd();
        Move(m_walk.GetDirection());
        return;
    }
    // Waiting for the map is for the automatic capture; a step by hand grabs at once, as the user
    // has waited already.
    if (m_nMode == CaptureMode::Capturing && m_auto.IsRunning() && m_checker.IsDragPending() && IsSettling()) {
        const std::uint64_t tick = m_clock.NowMs();
        std::unique_ptr<CScreenBitmap> grab = GrabRegion();
        if (!m_settle.Offer(std::move(grab), m_checker.GetExpectation(), GetMarginX(), GetMarginY())) {
            // Grabs at a steady pace: the grab and its comparison take part of the interval.
            const std::uint64_t spent = m_clock.NowMs() - tick;
            ArmTimer(kAutoCaptureTimerId,
                     spent < kSettleIntervalMs ? static_cast<unsigned>(kSettleIntervalMs - spent) : 0);
            return;
        }
        if (!CheckAndPaste(m_settle.TakeGrab()))
            return;
    } else if (m_nMode == CaptureMode::Capturing) {
        if (!CheckAndPaste(GrabRegion())) // kept for recovery by the drag that follows
            return;
    }
    // A tile that could not be pasted here and now is grabbed again where it is by the next step.
    if (std::exchange(m_bTileLost, false))
        return;
    // The map is being brought back, or the map's end waits for a later grab: no drag on yet.
    if (std::exchange(m_bFinderStep, false)) {
        if (m_finder.IsFinding())
            ArmFinderTimer();
        return;
    }
    if (m_bConfirmEnd)
        return;
    Move(m_walk.GetDirection());
}

void CTilmakDoc::Snap()
{
    if (m_nMode != CaptureMode::Capturing)
        return;
    try {
        if (!CheckAndPaste(GrabRegion()))
            return;
    } catch (const std::bad_alloc&) {
        LoseTile();
        return;
    }
    if (std::exchange(m_bFinderStep, false) && m_finder.IsFinding())
        ArmFinderTimer();
    // No drag follows a snap: a crash before the next one must not lose its tile.
    KeepForRecovery();
}

std::unique_ptr<CScreenBitmap> CTilmakDoc::GrabRegion()
{
    IPointer* pPointer = m_platform.pPointer;
    if (pPointer)
        pPointer->ShowPointer(false);
    std::unique_ptr<CScreenBitmap> bitmap = GrabScreen(m_rcRegion);
    if (pPointer)
        pPointer->ShowPointer(true);
    return bitmap;
}

void CTilmakDoc::Move(DragDirection nDirection)
{
    // While automatic capture runs, another direction only steers the drags to come.
    if (m_auto.IsRunning() && nDirection != m_walk.GetDirection()) {
        m_walk.SetDirection(nDirection);
        return;
    }
    const bool more = DragMap(nDirection);
    KeepForRecovery(); // where the walk now stands
    if (!more || !m_auto.IsRunning())
        return;
    ArmTimer(kAutoCaptureTimerId, GetAutoCaptureInterval());
}

void CTilmakDoc::ArmTimer(int id, unsigned ms)
{
    m_clock.Waited(ms);
    if (IMainWindowTimer* pTimer = m_platform.pTimer)
        pTimer->SetTimer(id, ms);
}

void CTilmakDoc::ResetCheck()
{
    m_checker.Reset(m_walk.GetState());
    m_settle.Reset();
    m_walk.ForgetEnds();
    m_report.Clear();
    m_finder.Reset();
    m_bFinderStep = m_bConfirmEnd = m_bTakingAgain = false;
}

bool CTilmakDoc::CheckResumed(const CScreenBitmap* grab, StepVerdict& v)
{
    if (!grab)
        return true; // a refused grab is marked failed as in any capture; the next is compared
    const ResumeAgreement agreement = CompareWithMosaic(m_mosaic.GetImage(), *grab, m_walk.GetPosX(), m_walk.GetPosY());
    switch (agreement) {
    case ResumeAgreement::Agrees:
        v.check = SeamCheck::Verified;
        break;
    case ResumeAgreement::Unknown:
        // One colour, or too little kept to tell: refused once, so that the user looks; a grab
        // again at the same place goes in as a step that could not be checked, and the report
        // says so.
        if (m_resumeRefusal == ResumeAgreement::Unknown) {
            v.check = SeamCheck::Unverified;
            break;
        }
        [[fallthrough]];
    case ResumeAgreement::Disagrees: {
        m_resumeRefusal = agreement;
        const bool wasRunning = IsAutoCapturing();
        m_auto.Stop();
        if (IMainWindowTimer* pTimer = m_platform.pTimer)
            pTimer->KillTimer(kAutoCaptureTimerId);
        if (wasRunning)
            Notify(CaptureEvent::AutoStopped);
        Notify(CaptureEvent::NotWhereStopped);
        return false;
    }
    }
    m_bCheckResumed = false;
    m_resumeRefusal = ResumeAgreement::Agrees;
    m_recovery.ForgetResume(); // the capture keeps its own records from here on
    return true;
}

bool CTilmakDoc::CheckAndPaste(std::unique_ptr<CScreenBitmap> grab)
{
    const SettleOutcome settled = m_settle.Finish();
    StepVerdict v = m_checker.Check(grab.get(), settled.measured, GetMarginX(), GetMarginY());
    if (m_bCheckResumed && !CheckResumed(grab.get(), v))
        return false;
    if (v.missed) {
        // The map still shows the tile before: nothing to paste. Back to the walk as it was, so
        // that the next drag makes the same step again.
        m_walk.Restore(v.back);
        m_report.AddRedrag();
        if (v.mapEnds)
            AwaitMapEnd(v.direction);
        return true;
    }
    std::shared_ptr<const CScreenBitmap> tile = std::move(grab);
    if (FindMap(tile, v))
        return true;
    if (v.check == SeamCheck::Corrected)
        m_walk.Shift(v.offsetX, v.offsetY);

    // In an automatic capture the next drag and the wait for the map come next: the tile goes in
    // meanwhile.
    const bool background = m_auto.IsRunning();
    if (background)
        PasteTileInBackground(tile);
    else
        PasteTile(tile.get());
    m_walk.TileAfter(v.direction);
    TileRecord rec;
    rec.x = m_walk.GetPosX();
    rec.y = m_walk.GetPosY();
    rec.width = static_cast<int>(m_rcRegion.Width());
    rec.height = static_cast<int>(m_rcRegion.Height());
    rec.direction = v.direction;
    rec.check = v.check;
    rec.offsetX = v.offsetX;
    rec.offsetY = v.offsetY;
    rec.redrags = v.redrags;
    rec.unsettled = settled.unsettled;
    if (std::exchange(m_bTakingAgain, false))
        rec.direction = m_againDirection; // a tile taken again goes in as the walk first came to it
    if (rec.check == SeamCheck::First && !m_report.IsEmpty()) {
        // A capture taken up again at this tile: its seam with the tile before it was never
        // checked. The walk still points the way it came here.
        rec.check = SeamCheck::Unverified;
        rec.direction = m_walk.GetDirection();
    }
    if (!v.again) // a grab of the same tile again is no new tile
        m_report.Add(rec);
    if (!background)
        FinishPaste(); // a tile that could not be pasted is marked now
    Notify(CaptureEvent::Tile);
    m_checker.Accept(std::move(tile), m_walk.GetState(), m_walk.IsOffGrid());
    return true;
}

int CTilmakDoc::GetPlannedTileCount() const
{
    const std::int64_t n = capture_geometry::TilesAlong(m_rcRegion.Width(), m_nMapWidth) *
                           capture_geometry::TilesAlong(m_rcRegion.Height(), m_nMapHeight);
    return static_cast<int>(std::min<std::int64_t>(n, 1 << 30));
}

bool CTilmakDoc::IsAutoCapturing() const
{
    return m_nMode == CaptureMode::Capturing && m_auto.IsRunning() && !m_walk.HasEnded();
}

CaptureProgress CTilmakDoc::GetProgress() const
{
    CaptureProgress p;
    p.automatic = IsAutoCapturing();
    const std::vector<TileRecord>& tiles = m_report.GetTiles();
    p.tiles = static_cast<int>(tiles.size());
    p.planned = std::max(GetPlannedTileCount(), p.tiles);
    const std::int64_t rh = m_rcRegion.Height(), step = capture_geometry::StepLength(rh);
    p.rows = static_cast<int>(capture_geometry::TilesAlong(rh, m_nMapHeight));
    if (p.tiles > 0) {
        // From where the tile stands, as a slip corrected by a few pixels leaves it near its row.
        const std::int64_t y = m_walk.GetPosY();
        const bool bottom = y + rh >= m_nMapHeight;
        p.row = bottom ? p.rows : static_cast<int>(1 + (step > 0 ? (y + step / 2) / step : 0));
        p.rows = std::max(p.rows, p.row);
        const TileRecord& last = tiles.back();
        p.hasLast = true;
        p.lastCheck = last.check;
        p.lastOffsetX = last.offsetX;
        p.lastOffsetY = last.offsetY;
        p.lastUnsettled = last.unsettled;
    }
    m_auto.Estimate(p, m_clock.NowMs());
    return p;
}
