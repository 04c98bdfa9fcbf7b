#include "capture/capturerecovery.h"

#include <utility>

void CCaptureRecovery::Keep(CMosaicBuilder& mosaic, RecoveryState where)
{
    if (!m_store.IsOn() || !mosaic.KeepIn(m_store))
        return;
    const CxImage& image = mosaic.GetImage();
    where.width = image.GetWidth();
    where.height = image.GetHeight();
    where.bpp = image.GetBpp();
    if (const RGBQUAD* pal = image.GetPalette())
        where.palette.assign(pal, pal + image.GetNumColors());
    m_store.Record(where);
}

bool CCaptureRecovery::Recover(CMosaicBuilder& mosaic, RecoveryState& state, const MosaicFormat& format)
{
    mosaic.Wait();
    if (!m_store.Find(state) || !mosaic.RestoreFrom(m_store, state, format))
        return false;
    m_bResume = true;
    m_rcResume = state.region;
    m_nResumeWidth = state.mapWidth;
    m_nResumeHeight = state.mapHeight;
    m_resumeWalk = WalkState{state.posX, state.posY, static_cast<DragDirection>(state.direction),
                             static_cast<DragDirection>(state.pendingDir)};
    return true;
}

std::optional<WalkState> CCaptureRecovery::TakeResume(const CRect& region, int mapWidth, int mapHeight)
{
    if (!m_bResume)
        return std::nullopt;
    if (region != m_rcResume || mapWidth != m_nResumeWidth || mapHeight != m_nResumeHeight) {
        m_bResume = false; // another capture: the mosaic may be cut or grown for it
        return std::nullopt;
    }
    return m_resumeWalk;
}
