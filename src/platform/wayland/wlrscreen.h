// CWlrScreen: screen grabs on a wlroots compositor (sway and its kin) through its screen-copy
// protocol: the compositor copies the asked rectangle of the output into shared memory of ours,
// without the pointer and without asking the user. Rectangles are in the output's coordinates,
// which are its pixels while the output is not scaled. A grab whose picture does not come back
// at the asked size (a scaled output) or in a 32-bit layout we know is refused rather than
// pasted wrongly.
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
