// CStreamScreen: the screen as a screen-cast stream shows it (one monitor): its size is the
// stream's frame size and a grab copies from the newest frame, one that came after the program's
// last drag where one comes in time. The stream is made without the pointer in its pictures.
#pragma once

#include <memory>

#include "platform/screen.h"

class CPipeWireFrames;

class CStreamScreen : public IScreen {
public:
    explicit CStreamScreen(std::shared_ptr<CPipeWireFrames> frames);

    ScreenSize GetScreenSize() const override;
    std::unique_ptr<CScreenBitmap> Grab(const CRect& rc) override;

private:
    std::shared_ptr<CPipeWireFrames> m_frames;
};
