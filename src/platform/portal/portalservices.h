// CPortalServices: the services through the desktop portal (GNOME and other desktops that keep
// their compositor's own interfaces to themselves): one remote-desktop session with a screen cast
// of one monitor, asked of the user in the desktop's dialog at start. Grabs come from the stream's
// newest frame, drags go to the session. Hotkeys come through the portal's global shortcuts where
// the desktop has a backend for them, else (and for the keys it did not bind) from `tilmak
// --hotkey NAME` bound in the desktop's settings. CPortalBackend assembles them for the program.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/portal/portalshortcuts.h"

class CIniFile;
class CPipeWireFrames;
class CPortalSession;
class CRemotePointer;
class CStreamScreen;
class QTimer;

struct CPortalServices {
    CPortalServices();
    ~CPortalServices();

    // Whether the session's portal offers pointer input and a monitor screen cast; false with the
    // reason (a marked text, not yet translated). Usable before the application exists.
    static bool Probe(std::string* pReason);
    // Starts the session (the desktop asks the user) and its stream; restoreToken from the last
    // start's GetRestoreToken. False with what the user is told, in the interface's language: what
    // went wrong and what they can do.
    bool Start(const std::string& restoreToken, int dialogTimeoutMs, std::string* pText);
    // The same with the token kept in the settings ([Wayland] portal_restore_token): it offers the
    // one there and leaves there the one for the next start, also when the start failed.
    bool Start(CIniFile& settings, int dialogTimeoutMs, std::string* pText);
    // The token to offer at the next start, after Start whatever its outcome; empty for none.
    const std::string& GetRestoreToken() const { return nextRestoreToken; }
    // Calls ended once, with what the user is told, when the desktop ends the stream (the user
    // stopped the sharing in the desktop's menu, PipeWire went away): from then on nothing can be
    // grabbed.
    void WatchStream(std::function<void(const std::string& text)> ended);
    // Binds keys through the portal's global shortcuts; false with a technical detail where the
    // desktop offers none (no interface, no backend) or bound none of them.
    bool StartShortcuts(const std::vector<CPortalShortcuts::Key>& keys, int timeoutMs, std::string* pDetail);

    std::unique_ptr<CPortalSession> session;
    std::shared_ptr<CPipeWireFrames> frames;
    std::unique_ptr<CStreamScreen> screen;
    std::unique_ptr<CRemotePointer> pointer;
    std::unique_ptr<QTimer> streamWatch;
    std::unique_ptr<CPortalShortcuts> shortcuts;
    std::string nextRestoreToken;
};
