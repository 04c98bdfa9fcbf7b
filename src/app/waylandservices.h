// CWaylandServices: the services of the running program on a wlroots compositor (sway and its
// kin): screen grabs through screen copy, drags through a virtual pointer, and hotkeys as sway
// bindings where sway's IPC answers. Elsewhere on such a compositor the hotkeys come only from the
// command line (`tilmak --hotkey NAME` bound in the desktop's keyboard settings).
#pragma once

#include <memory>
#include <string>

class CQtMainWindow;
class CQtMainWindowTimer;
class CQtSocketPump;
class CSwayHotKeyService;
class CWaylandConnection;
class CWlrPointer;
class CWlrScreen;
class QWidget;

struct CWaylandServices {
    CWaylandServices();
    ~CWaylandServices();

    // Connects to the compositor and checks that it lets us grab and drag; false with the reason
    // (a marked text, not yet translated) when it does not. *pFinal tells a wlroots compositor
    // that refused for what the user can mend here (a turned output, a screen copy that gives no
    // usable picture) from one that is not there: no other way should be tried in its place.
    bool Create(std::string* pReason, bool* pFinal = nullptr);
    // Hotkeys over sway's IPC (SWAYSOCK); false when sway does not answer there.
    bool CreateHotKeys();
    void AttachMainWindow(QWidget* pWindow);

    std::shared_ptr<CWaylandConnection> connection;
    std::unique_ptr<CWlrScreen> screen;
    std::unique_ptr<CWlrPointer> pointer;
    std::unique_ptr<CSwayHotKeyService> hotKeys;
    std::unique_ptr<CQtSocketPump> hotKeyPump;
    std::unique_ptr<CQtMainWindowTimer> timer;
    std::unique_ptr<CQtMainWindow> mainWindow;
};
