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
    return true;
}

bool CCaptureRecovery::TakeResume(const CRect& region, int mapWidth, int mapHeight)
{
    return std::exchange(m_bResume, false) && region == m_rcResume && mapWidth == m_nResumeWidth &&
           mapHeight == m_nResumeHeight;
}
