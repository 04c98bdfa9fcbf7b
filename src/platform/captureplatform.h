// CapturePlatform: the window-system services the capture document works with, handed to it by
// whoever creates it (the main frame with the X11 services, tests with the simulated ones). None
// is owned; a missing one makes the operations that need it do nothing.
#pragma once

#include "platform/clock.h"
#include "platform/mainwindow.h"
#include "platform/mainwindowtimer.h"
#include "platform/pointer.h"
#include "platform/screen.h"
#include "platform/windowrects.h"

struct CapturePlatform {
    IScreen* pScreen = nullptr;
    IPointer* pPointer = nullptr;
    IMainWindow* pMainWindow = nullptr;
    // The time the capture waits by while the map settles; without one it counts the intervals it
    // has waited.
    IClock* pClock = nullptr;
    // Our own windows' rectangles as the window system has them (the framing window, the main
    // window coming back after it); without it the toolkit's geometry is used.
    IWindowRects* pWindowRects = nullptr;
    // The main window's one-shot timers: the automatic capture arms its timer here, and the
    // ticks come back through the application's message filter.
    IMainWindowTimer* pTimer = nullptr;
};
