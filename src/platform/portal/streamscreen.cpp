#include "platform/portal/streamscreen.h"

#include "platform/portal/pipewireframes.h"

CStreamScreen::CStreamScreen(std::shared_ptr<CPipeWireFrames> frames) : m_frames(std::move(frames)) {}

ScreenSize CStreamScreen::GetScreenSize() const
{
    return m_frames->GetFrameSize();
}

std::unique_ptr<CScreenBitmap> CStreamScreen::Grab(const CRect& rc)
{
    return m_frames->Copy(rc);
}
