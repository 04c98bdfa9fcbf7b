// The Qt side of the platform: the main window's one-shot timers, hotkeys delivered by whatever
// event loop runs (a modal dialog's included, and events Xlib has already queued), and the main
// window brought in front of another program's window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <X11/Xatom.h>
#include <poll.h>

#include "platform/qt/qtmainwindowtimer.h"
#include "platform/qt/qtsocketpump.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11hotkeys.h"
#include "platform/x11/x11mainwindow.h"
#include "x11testing.h"

using x11test::Client;

namespace {

constexpr int VK_F9 = 0x78, VK_F10 = 0x79;

// Runs the event loop for ms milliseconds (or until quit).
void RunFor(int ms, QEventLoop* pLoop = nullptr)
{
    QEventLoop local;
    QEventLoop& loop = pLoop ? *pLoop : local;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<CX11HotKeyService> MakeHotKeys()
{
    X11Diagnosis diag;
    auto service = CX11HotKeyService::Create(&diag);
    EXPECT_TRUE(service) << GetX11ProblemText(diag);
    return service;
}

} // namespace

TEST(QtMainWindowTimer, TicksOnceAndArmingAgainReplacesThePendingTick)
{
    CQtMainWindowTimer timer;
    std::vector<int> ticks;
    timer.SetHandler([&](int id) { ticks.push_back(id); });

    timer.SetTimer(3482, 20);
    timer.SetTimer(3482, 30); // replaces the first
    timer.SetTimer(111, 0);   // another id, as soon as possible
    EXPECT_TRUE(timer.IsArmed(3482));
    RunFor(300);
    EXPECT_EQ(ticks, (std::vector<int>{111, 3482}));
    EXPECT_FALSE(timer.IsArmed(3482));

    // Killed before it fires: nothing; killing an idle or unknown timer is harmless.
    ticks.clear();
    timer.SetTimer(3482, 20);
    timer.KillTimer(3482);
    timer.KillTimer(3482);
    timer.KillTimer(7);
    RunFor(200);
    EXPECT_TRUE(ticks.empty());

    // Re-armed from its own tick, as each automatic step does: a chain of single ticks.
    timer.SetHandler([&](int id) {
        ticks.push_back(id);
        if (ticks.size() < 3)
            timer.SetTimer(id, 10);
    });
    timer.SetTimer(3482, 10);
    RunFor(400);
    EXPECT_EQ(ticks, (std::vector<int>{3482, 3482, 3482}));
}

TEST(QtHotKeyPump, HotkeysArriveWhileAModalDialogRuns)
{
    auto service = MakeHotKeys();
    ASSERT_TRUE(service);
    CQtSocketPump pump(*service);
    ASSERT_NE(service->RegisterHotKey(9, 0, VK_F9), 0);

    QDialog dialog;
    std::vector<int> ids;
    service->SetHandler([&](int id) {
        ids.push_back(id);
        dialog.accept();
    });
    // The key is pressed once the dialog's own loop runs; it ends the dialog.
    QTimer::singleShot(50, [] { x11test::Xdotool({"key", "F9"}); });
    QTimer::singleShot(10000, &dialog, &QDialog::reject);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(ids, std::vector<int>{9});
}

TEST(QtHotKeyPump, EventsXlibHasAlreadyReadAreDelivered)
{
    // A round trip on the hotkey connection (a registration) reads pending events into Xlib's
    // queue, after which the socket is quiet: the pump must still deliver them.
    auto service = MakeHotKeys();
    ASSERT_TRUE(service);
    ASSERT_NE(service->RegisterHotKey(9, 0, VK_F9), 0);
    std::vector<int> ids;
    service->SetHandler([&](int id) { ids.push_back(id); });
    x11test::Xdotool({"key", "F9"});
    pollfd fd{service->GetFileDescriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&fd, 1, 5000), 1) << "the key press did not come";
    ASSERT_NE(service->RegisterHotKey(10, 0, VK_F10), 0);
    ASSERT_TRUE(service->HasQueuedEvents());

    CQtSocketPump pump(*service);
    QEventLoop loop;
    service->SetHandler([&](int id) {
        ids.push_back(id);
        loop.quit();
    });
    RunFor(5000, &loop);
    EXPECT_EQ(ids, std::vector<int>{9});
}

namespace {

// The topmost mapped child of the root window.
Window Topmost(Client& c)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(c.d, c.Root(), &root, &parent, &children, &count);
    Window top = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(c.d, children[i], &a) && a.map_state == IsViewable)
            top = children[i];
    }
    if (children)
        XFree(children);
    return top;
}

Window Focus(Client& c)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(c.d, &focus, &revert);
    return focus;
}

} // namespace

TEST(QtMainWindow, ComesInFrontOfTheMapProgramWithTheFocus)
{
    Client client;
    QWidget window;
    window.setGeometry(50, 50, 300, 200);
    window.show();
    const Window ours = static_cast<Window>(window.winId());
    ASSERT_TRUE(x11test::WaitFor([&] {
        QCoreApplication::processEvents();
        XWindowAttributes a;
        return XGetWindowAttributes(client.d, ours, &a) && a.map_state == IsViewable;
    }));

    X11Diagnosis diag;
    auto connection = CX11Connection::Open(false, &diag);
    ASSERT_TRUE(connection);
    // The map program's window covers ours and has the keyboard, given to it later than Qt last
    // heard from the server: Qt's own focus request, dated then, is ignored by the server.
    x11test::PatternWindow other(client, 0, 0, 400, 300, 9);
    XSetInputFocus(client.d, other.win, RevertToParent, CurrentTime);
    XSync(client.d, False);
    ASSERT_EQ(Topmost(client), other.win);

    CX11MainWindow mainWindow(&window, connection);
    mainWindow.BringToFront();
    EXPECT_TRUE(x11test::WaitFor([&] {
        QCoreApplication::processEvents();
        return Topmost(client) == ours && Focus(client) == ours;
    }));
}

TEST(QtMainWindow, AWindowManagerIsAskedOnTheUsersBehalf)
{
    // A window manager that follows the desktop conventions gets the activation request, dated
    // by the last hotkey press, as a request from the user.
    Client wm;
    QWidget window;
    window.setGeometry(50, 50, 300, 200);
    window.show();
    const Window ours = static_cast<Window>(window.winId());
    ASSERT_TRUE(x11test::WaitFor([&] {
        QCoreApplication::processEvents();
        XWindowAttributes a;
        return XGetWindowAttributes(wm.d, ours, &a) && a.map_state == IsViewable;
    }));

    // Become the window manager: redirect the root's substructure and announce a check window.
    XSelectInput(wm.d, wm.Root(), SubstructureRedirectMask);
    const Window check = XCreateSimpleWindow(wm.d, wm.Root(), 0, 0, 1, 1, 0, 0, 0);
    const Atom supportingCheck = XInternAtom(wm.d, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(wm.d, wm.Root(), supportingCheck, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    XSync(wm.d, False);
    struct Resign {
        Client& wm;
        Window check;
        ~Resign()
        {
            XDeleteProperty(wm.d, wm.Root(), XInternAtom(wm.d, "_NET_SUPPORTING_WM_CHECK", False));
            XDestroyWindow(wm.d, check);
            XSelectInput(wm.d, wm.Root(), 0);
            XSync(wm.d, False);
        }
    } resign{wm, check};

    auto hotkeys = MakeHotKeys();
    ASSERT_TRUE(hotkeys);
    ASSERT_NE(hotkeys->RegisterHotKey(9, 0, VK_F9), 0);
    x11test::Xdotool({"key", "F9"});
    ASSERT_TRUE(x11test::WaitFor([&] {
        hotkeys->ProcessPendingEvents();
        return hotkeys->GetLastPressTime() != 0;
    }));

    X11Diagnosis diag;
    auto connection = CX11Connection::Open(false, &diag);
    ASSERT_TRUE(connection);
    CX11MainWindow mainWindow(&window, connection, hotkeys.get());
    mainWindow.BringToFront();

    const Atom activate = XInternAtom(wm.d, "_NET_ACTIVE_WINDOW", False);
    bool bAsked = false;
    EXPECT_TRUE(x11test::WaitFor([&] {
        QCoreApplication::processEvents();
        while (XPending(wm.d)) {
            XEvent event;
            XNextEvent(wm.d, &event);
            if (event.type == ClientMessage && event.xclient.message_type == activate && event.xclient.window == ours &&
                event.xclient.data.l[0] == 2 &&
                static_cast<unsigned long>(event.xclient.data.l[1]) == hotkeys->GetLastPressTime())
                bAsked = true;
        }
        return bAsked;
    }));
}
