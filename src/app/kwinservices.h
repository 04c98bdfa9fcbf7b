// CKWinServices: the services of the running program on KDE Plasma's Wayland session, through
// KWin's own interfaces, which KWin offers to the programs it trusts (an installed desktop entry
// that names them): grabs through ScreenShot2, drags through fake input, and hotkeys through the
// desktop's shortcut daemon (kglobalaccel) where it answers. No dialog asks the user.
#pragma once

#include <functional>
#include <memory>
#include <string>

class CKGlobalAccelHotKeys;
class CKWinFakeInput;
class CKWinPointer;
class CKWinScreen;
class CQtMainWindow;
class CQtMainWindowTimer;
class CWaylandConnection;
class QWidget;

struct CKWinServices {
    CKWinServices();
    ~CKWinServices();

    // Connects to KWin and checks that it lets us drag and grab; false with the reason (a marked
    // text, not yet translated: what went wrong and what the user can do) when it does not.
    // Usable before the application exists.
    bool Create(std::string* pReason);
    // Hotkeys through the shortcut daemon, whose settings show each action by nameOf(id); false
    // when it does not answer.
    bool CreateHotKeys(std::function<std::string(int id)> nameOf);
    void AttachMainWindow(QWidget* pWindow);

    std::shared_ptr<CWaylandConnection> connection;
    std::shared_ptr<CKWinFakeInput> input;
    std::unique_ptr<CKWinScreen> screen;
    std::unique_ptr<CKWinPointer> pointer;
    std::unique_ptr<CKGlobalAccelHotKeys> hotKeys;
    std::unique_ptr<CQtMainWindowTimer> timer;
    std::unique_ptr<CQtMainWindow> mainWindow;
};
