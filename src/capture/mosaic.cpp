// The document's side of the mosaic: grabbing the screen, handing tiles to the mosaic builder at
// the current grid position, preparing the mosaic before a capture, a tile lost for want of
// memory, and keeping the capture in the recovery folder as it goes.
#include "capture/tilmakdoc.h"

TilePlace CTilmakDoc::CurrentPlace() const
{
    TilePlace place;
    place.x = m_walk.GetPosX();
    place.y = m_walk.GetPosY();
    place.mapWidth = m_nMapWidth;
    place.mapHeight = m_nMapHeight;
    place.regionWidth = m_rcRegion.Width();
    place.regionHeight = m_rcRegion.Height();
    place.whole = m_walk.IsOffGrid();
    return place;
}

MosaicFormat CTilmakDoc::Format() const
{
    // The coarsest level fits the screen: the mosaic is never shown smaller than that.
    MosaicFormat format;
    format.bpp = static_cast<std::uint32_t>(m_settings.BPP);
    if (m_platform.pScreen) {
        const ScreenSize screen = m_platform.pScreen->GetScreenSize();
        if (screen.cx > 0 && screen.cy > 0) {
            format.fitWidth = screen.cx;
            format.fitHeight = screen.cy;
        }
    }
    return format;
}

std::unique_ptr<CScreenBitmap> CTilmakDoc::GrabScreen(const CRect& rc) const
{
    if (rc.IsRectEmpty() || !m_platform.pScreen)
        return nullptr;
    const CRect clip = ClipGrabRect(rc, m_platform.pScreen->GetScreenSize());
    if (clip.IsRectEmpty())
        return nullptr;
    return m_platform.pScreen->Grab(clip);
}

void CTilmakDoc::FinishPaste()
{
    if (m_mosaic.TakeFailure()) {
        m_report.MarkLastFailed();
        LoseTile();
    }
}

void CTilmakDoc::LoseTile()
{
    const bool wasRunning = IsAutoCapturing();
    m_auto.Stop(); // every further tile would want the same memory
    m_bTileLost = true;
    if (wasRunning)
        Notify(CaptureEvent::AutoStopped);
    if (onTileLost)
        onTileLost();
}

void CTilmakDoc::PasteTile(const CScreenBitmap* pBitmap)
{
    FinishPaste();
    SetModifiedFlag(true);
    m_mosaic.Paste(pBitmap, CurrentPlace(), Format());
}

void CTilmakDoc::PasteTileInBackground(std::shared_ptr<const CScreenBitmap> pBitmap)
{
    FinishPaste();
    SetModifiedFlag(true);
    m_mosaic.PasteInBackground(std::move(pBitmap), CurrentPlace(), Format());
}

void CTilmakDoc::SetMosaic(CxImage image)
{
    FinishPaste();
    m_mosaic.Adopt(std::move(image));
}

bool CTilmakDoc::PrepareMosaic(MosaicState* pState)
{
    FinishPaste();
    ResetCheck();
    const std::int64_t W = m_nMapWidth, H = m_nMapHeight;
    if (W == 0 || H == 0) {
        if (pState)
            *pState = MosaicState::NoMapSize;
        return false;
    }
    const MosaicState state = m_mosaic.Prepare(
        W, H, [this] { return GrabScreen(CRect(0, 0, 1, 1)); }, Format());
    if (pState)
        *pState = state;
    return true;
}

void CTilmakDoc::KeepForRecovery()
{
    if (!m_recovery.IsOn() || m_nMode != CaptureMode::Capturing)
        return;
    RecoveryState where;
    where.mapWidth = m_nMapWidth;
    where.mapHeight = m_nMapHeight;
    where.region = m_rcRegion;
    where.posX = m_walk.GetPosX();
    where.posY = m_walk.GetPosY();
    where.direction = static_cast<int>(m_walk.GetDirection());
    where.pendingDir = static_cast<int>(m_walk.GetPendingDir());
    where.tiles = static_cast<int>(m_report.GetTiles().size());
    m_recovery.Keep(m_mosaic, std::move(where));
}

bool CTilmakDoc::RecoverCapture()
{
    RecoveryState s;
    if (!m_recovery.Recover(m_mosaic, s, Format()))
        return false;
    m_nMapWidth = s.mapWidth;
    m_nMapHeight = s.mapHeight;
    m_rcRegion = s.region;
    m_walk.Restore(
        WalkState{s.posX, s.posY, static_cast<DragDirection>(s.direction), static_cast<DragDirection>(s.pendingDir)});
    SetModifiedFlag(true);
    // Another picture than the one shown: a repaint, not only new scroll sizes.
    UpdateAllViews(nullptr, kHintZoomChanged);
    return true;
}
