// CWlrScreen: screen grabs on a wlroots compositor (sway and its kin) through its screen-copy
// protocol: the compositor copies a rectangle of the output into shared memory of ours, without
// the pointer and without asking the user. The screen is measured in the output's pixels at any
// scale, as grabbed: the compositor takes rectangles in its own coordinates, so on an output
// at a whole scale (2) the grab asks for the smallest such rectangle that covers the pixels and
// cuts them out of its picture, and at a fractional scale (1.5), whose rounding the protocol
// leaves to the compositor, it copies the whole output and cuts. A picture that does not come
// back at the size this expects, in a 32-bit layout we know, or from an output turned or
// mirrored is refused rather than pasted wrongly.
#pragma once

#include <memory>

#include "platform/screen.h"

class CWaylandConnection;

class CWlrScreen : public IScreen {
public:
    // The connection must offer the screen-copy manager and an output.
    explicit CWlrScreen(std::shared_ptr<CWaylandConnection> connection);

    ScreenSize GetScreenSize() const override;
    std::unique_ptr<CScreenBitmap> Grab(const CRect& rc) override;

private:
    std::shared_ptr<CWaylandConnection> m_connection;
};
