// CPortalServices: the services of the running program through the desktop portal (GNOME and
// other desktops that keep their compositor's own interfaces to themselves): one remote-desktop
// session with a screen cast of one monitor, asked of the user in the desktop's dialog at start.
// Grabs come from the stream's newest frame, drags go to the session. The portal offers no
// hotkeys we could use: keys come from `tilmak --hotkey NAME` bound in the desktop's settings.
#pragma once

#include <functional>
#include <memory>
#include <string>

class CPipeWireFrames;
class CPortalSession;
class CQtMainWindow;
class CQtMainWindowTimer;
class CRemotePointer;
class CStreamScreen;
class QTimer;
class QWidget;

struct CPortalServices {
    CPortalServices();
    ~CPortalServices();

    // Whether the session's portal offers pointer input and a monitor screen cast; false with the
    // reason (a marked text, not yet translated). Usable before the application exists.
    static bool Probe(std::string* pReason);
    // Starts the session (the desktop asks the user) and its stream; restoreToken from the last
    // session, if the portal gave one. False with what the user is told, in the interface's
    // language: what went wrong and what they can do.
    bool Start(const std::string& restoreToken, int dialogTimeoutMs, std::string* pText);
    // The token to keep for the next start; empty where the portal does not remember.
    std::string GetRestoreToken() const;
    void AttachMainWindow(QWidget* pWindow);
    // Calls ended once, with what the user is told, when the desktop ends the stream (the user
    // stopped the sharing in the desktop's menu, PipeWire went away): from then on nothing can be
    // grabbed.
    void WatchStream(std::function<void(const std::string& text)> ended);

    std::unique_ptr<CPortalSession> session;
    std::shared_ptr<CPipeWireFrames> frames;
    std::unique_ptr<CStreamScreen> screen;
    std::unique_ptr<CRemotePointer> pointer;
    std::unique_ptr<CQtMainWindowTimer> timer;
    std::unique_ptr<CQtMainWindow> mainWindow;
    std::unique_ptr<QTimer> streamWatch;
};
