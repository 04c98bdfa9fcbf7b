// CX11Services: the X11 services of the running program, made once the display has been found
// usable: screen grabs, pointer drags, system-wide hotkeys with the event-loop hookup that
// delivers them in every loop, the main window's timers, the lock keys' state and the clock the
// capture waits by. The main window's part (bringing it to the front) joins once the window exists.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11lockstate.h"

class CQtHotKeyPump;
class CQtMainWindow;
class CQtMainWindowTimer;
class CX11HotKeyService;
class CX11Pointer;
class CX11Screen;
class CX11WindowRects;
class QWidget;

struct CX11Services {
    CX11Services();
    ~CX11Services();

    // The services over connection (one with XTest). Hotkeys open a connection of their own;
    // when that fails the program runs without them (pDiag says why).
    bool Create(std::shared_ptr<CX11Connection> connection, X11Diagnosis* pDiag);
    void AttachMainWindow(QWidget* pWindow);

    std::shared_ptr<CX11Connection> connection;
    std::unique_ptr<CX11Screen> screen;
    std::unique_ptr<CX11Pointer> pointer;
    std::unique_ptr<CX11HotKeyService> hotKeys;
    std::unique_ptr<CQtHotKeyPump> hotKeyPump;
    std::unique_ptr<CQtMainWindowTimer> timer;
    std::unique_ptr<CQtMainWindow> mainWindow;
    std::unique_ptr<CX11LockState> locks;
    CSteadyClock clock;
    std::unique_ptr<CX11WindowRects> windowRects;
};
