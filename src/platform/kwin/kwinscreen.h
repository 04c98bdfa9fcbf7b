// CKWinScreen: screen grabs on KWin through its ScreenShot2 D-Bus interface: KWin renders the
// asked rectangle without the pointer, at the output's own pixels, and writes the raw picture into
// a pipe of ours. KWin answers only programs it trusts: an installed desktop entry whose Exec is
// the program's executable and whose X-KDE-DBUS-Restricted-Interfaces names
// org.kde.KWin.ScreenShot2 (or every program when KWin runs with
// KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1). A picture that does not come back at the asked size
// (a scaled output) or in a 32-bit layout we know is refused rather than pasted wrongly.
//
// Rectangles are in KWin's global coordinates, which are the first output's pixels while it
// stands at the origin unscaled. Works before the application exists (a D-Bus connection of its
// own, used with blocking calls only).
#pragma once

#include <memory>
#include <string>

#include "platform/screen.h"

class CWaylandConnection;

enum class KWinGrabError {
    None,
    NotAuthorized, // KWin does not trust this program
    NoService,     // nothing answers as ScreenShot2 on the session bus
    WrongPicture,  // the picture came back at another size (a scaled output) or layout
    Failed,        // the call or the pipe failed
};

class CKWinScreen : public IScreen {
public:
    // The connection tells the output's size.
    explicit CKWinScreen(std::shared_ptr<CWaylandConnection> connection);
    ~CKWinScreen() override;
    CKWinScreen(const CKWinScreen&) = delete;
    CKWinScreen& operator=(const CKWinScreen&) = delete;

    ScreenSize GetScreenSize() const override;
    std::unique_ptr<CScreenBitmap> Grab(const CRect& rc) override;
    // The grab, with why it failed: the error and a technical detail (D-Bus's error message).
    std::unique_ptr<CScreenBitmap> Grab(const CRect& rc, KWinGrabError* pError, std::string* pDetail);

private:
    std::shared_ptr<CWaylandConnection> m_connection;
    std::string m_busName; // our D-Bus connection's name
};
