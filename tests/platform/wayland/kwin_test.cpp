// KWin's own interfaces on a real KWin (headless, one virtual output) with imv-wayland as the map
// program; the fixture makes KWin trust this test and the program as it trusts the installed
// program, through the program's desktop entry. Hotkeys registered with the shortcut daemon fire
// while imv has the focus (keys typed through fake input), the program runs where KWin trusts it
// and says what to do where it does not, and a whole capture through the program's backend for
// KWin gives the map. (Grabs and drags there are the screen and pointer conformance suite's.)
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QTimer>

#include <linux/input-event-codes.h>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "desktopsession.h"
#include "drag.h"
#include "endofcapture.h"
#include "imaging/palettes.h"
#include "imv.h"
#include "kwintesting.h"
#include "mapscreen.h"
#include "platform/hotkeyids.h"
#include "platform/kwin/kglobalaccelhotkeys.h"
#include "platform/kwin/kwinfakeinput.h"
#include "platform/kwin/kwinpointer.h"
#include "platform/kwin/kwinscreen.h"
#include "platform/wayland/waylandconnection.h"
#include "progresstimes.h"
#include "testbackend.h"

using desktoptest::CProgressTimes;
using desktoptest::CTestBackend;
using desktoptest::Drag;
using desktoptest::PumpUntil;
using desktoptest::Shows;
using desktoptest::WaitFor;
using kwintest::FakeInput;
using kwintest::Type;

namespace {

constexpr int kMapW = 3000, kMapH = 2000;

// The actions the shortcut daemon holds for the program's component.
QStringList ShortcutDaemonActions()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/component/tilmak"),
        QStringLiteral("org.kde.kglobalaccel.Component"), QStringLiteral("shortcutNames"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
               ? reply.arguments().front().toStringList()
               : QStringList();
}

// The application core with the settings a new user has: no settings file.
class CFreshAppCore : public CTilmakAppCore {
public:
    std::string GetSettingsPath() const override { return desktoptest::TempPath("no-such-tilmak.ini"); }
};

} // namespace

TEST(KWin, HotKeysAreShortcutActionsHeardWhileTheMapProgramHasTheFocus)
{
    std::shared_ptr<CKWinFakeInput> input = FakeInput();
    ASSERT_TRUE(input);
    auto service = CKGlobalAccelHotKeys::Create([](int id) { return "binding " + std::to_string(id); });
    ASSERT_TRUE(service);
    std::vector<int> fired;
    service->SetHandler([&](int id) { fired.push_back(id); });

    CPatternMapPicture picture(400, 300, desktoptest::MapColours());
    desktoptest::Imv imv(picture, {"-f"}); // a native window with the keyboard focus
    CKWinScreen screen(input->GetConnection());
    std::int64_t ox = 0, oy = 0;
    ASSERT_TRUE(
        WaitFor([&] { return imv.Locate(screen, picture, screen.GetScreenSize(), ox, oy); }, std::chrono::seconds(20)));

    struct KeyCase {
        int id, modifiers, vk;
        std::vector<std::uint32_t> held;
        std::uint32_t key;
    };
    const KeyCase keys[] = {
        {AUTOSTART, 0, 0x78, {}, KEY_F9},
        {CAPDIR_RIGHT, MOD_CONTROL, 0x27, {KEY_LEFTCTRL}, KEY_RIGHT},
        {SNAP, MOD_ALT | MOD_SHIFT, 0x53, {KEY_LEFTALT, KEY_LEFTSHIFT}, KEY_S},
    };
    for (const KeyCase& k : keys)
        ASSERT_EQ(service->RegisterHotKey(k.id, k.modifiers, k.vk), 1) << k.id;
    EXPECT_EQ(service->RegisterHotKey(AUTOSTART, 0, 0x79), 0) << "an id registered already";
    EXPECT_EQ(service->RegisterHotKey(STEP, 0, 0), 0) << "no key";
    EXPECT_EQ(service->RegisterHotKey(STEP, MOD_ALT, 0x09), 0) << "KWin's own key (Alt+Tab)";

    for (const KeyCase& k : keys) {
        fired.clear();
        Type(*input, k.held, k.key);
        EXPECT_TRUE(PumpUntil([&] { return !fired.empty(); })) << k.id;
        EXPECT_EQ(fired, std::vector<int>{k.id});
    }

    // A released key is the daemon's no longer: typing it fires nothing, and the others still fire.
    fired.clear();
    service->UnregisterHotKey(AUTOSTART);
    Type(*input, {}, KEY_F9);
    Type(*input, {KEY_LEFTCTRL}, KEY_RIGHT);
    EXPECT_TRUE(PumpUntil([&] { return !fired.empty(); }));
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(fired, std::vector<int>{CAPDIR_RIGHT});

    // A run that ends without releasing its keys (a crash) leaves actions that hold them; the next
    // run's service removes them.
    EXPECT_TRUE(ShortcutDaemonActions().contains(QStringLiteral("right")));
    service->SetHandler({});
    static_cast<void>(service.release()); // the crash: no destructor runs
    auto next = CKGlobalAccelHotKeys::Create({});
    ASSERT_TRUE(next);
    EXPECT_TRUE(ShortcutDaemonActions().isEmpty()) << ShortcutDaemonActions().join(u',').toStdString();
}

// The program itself: the trusted one picks KWin on this session and runs; a copy KWin does not
// trust says in Chinese why and what the user can do, and ends once the message is closed.
TEST(KWin, TheProgramRunsWhereKWinTrustsItAndSaysWhatToDoWhereItDoesNot)
{
    std::shared_ptr<CKWinFakeInput> input = FakeInput();
    ASSERT_TRUE(input);
    {
        kwintest::CProgram program;
        ASSERT_TRUE(program.Start(program.CopyOf(TILMAK_EXE), "kwin"));
        program.ExpectMessageAndEnd(*input, "KWin 不信任");
        EXPECT_NE(program.Said().find("~/.local/share/applications"), std::string::npos) << program.Said();
    }
    // The trusted program picks KWin by itself (no portal answers in this session) and runs: it
    // neither ends nor complains.
    kwintest::CProgram program;
    ASSERT_TRUE(program.Start(TILMAK_EXE, ""));
    int status = 0;
    EXPECT_FALSE(program.Ended(std::chrono::seconds(3), &status)) << program.Said();
    EXPECT_EQ(program.Said().find("tilmak:"), std::string::npos) << program.Said();
}

// A whole automatic capture through KWin, started by the user's F9 with imv focused: every one of
// the program's default hotkeys is the shortcut daemon's to give (none collides with KWin's own),
// and the mosaic equals the map.
TEST(KWin, AutomaticCaptureStartedByAHotkeyGivesTheMap)
{
    std::shared_ptr<CKWinFakeInput> input = FakeInput();
    ASSERT_TRUE(input);
    // The program's own backend for KWin: its grabs, drags, hotkeys, timer and clock.
    CTestBackend backend(PlatformKind::KWin);
    ASSERT_TRUE(backend.IsStarted());
    ASSERT_EQ(backend.Get().GetHotKeyReach().delivery, HotKeyDelivery::KGlobalAccel);
    IScreen& screen = backend.GetScreen();
    IPointer& pointer = backend.GetPointer();
    QEventLoop loop;
    CEndOfCapture mainWindow(loop);

    CPatternMapPicture picture(kMapW, kMapH, desktoptest::MapColours(), 5, 16);
    desktoptest::Imv imv(picture, {"-f"});
    std::int64_t ox = 0, oy = 0;
    ASSERT_TRUE(
        WaitFor([&] { return imv.Locate(screen, picture, screen.GetScreenSize(), ox, oy); }, std::chrono::seconds(20)))
        << "imv does not show the map";

    // The application as the program wires it, with the default settings.
    CFreshAppCore app;
    app.LoadSettings();
    app.BPP = 24;
    app.delay = 1.0f; // imv redraws its picture in software: slowly while the machine is busy
    app.SetHotKeyService(backend.Get().GetHotKeyService());
    CapturePlatform platform = backend.GetPlatform();
    app.SetMainWindowTimer(platform.pTimer);
    backend.SetTimerHandler([&](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });
    std::vector<HotKeyId> all;
    for (int id = 1; id <= kHotKeyCount; ++id)
        all.push_back(HotKeyId(id));
    EXPECT_EQ(app.RegisterBindings(all), std::vector<HotKeyId>{}) << "default keys KWin refused";

    // Four columns of tiles (steps of 960, the last short) and four rows.
    const CRect region(40, 40, 1240, 760);
    CTilmakDoc doc;
    doc.SetCaptureSettings(app.GetCaptureSettings());
    platform.pMainWindow = &mainWindow;
    doc.SetPlatform(platform);
    doc.OnNewDocument();
    app.SetActiveDoc(&doc);
    doc.SetRegion(region);
    doc.SetMapTotal(MapAxis::Width, kMapW);
    doc.SetMapTotal(MapAxis::Height, kMapH);
    doc.BeginCapture();
    MosaicState state = MosaicState::NoMapSize;
    ASSERT_EQ(doc.PrepareMosaic(&state), 1);

    // The user drags the map's top-left corner into the region's ...
    Drag(pointer, 100, 100, int(100 + region.left - ox), int(100 + region.top - oy));
    if (!WaitFor([&] { return Shows(screen, region, picture, 0, 0); })) {
        desktoptest::SaveScreen(screen, desktoptest::TempPath("no-corner.png"));
        FAIL() << "imv does not show the map's top-left corner in the region; the screen is in "
               << desktoptest::TempPath("no-corner.png");
    }

    // ... and presses the automatic-start hotkey.
    CProgressTimes times(doc);
    bool bTimedOut = false;
    QTimer::singleShot(0, [&] { Type(*input, {}, KEY_F9); });
    QTimer::singleShot(120000, [&] {
        bTimedOut = true;
        loop.quit();
    });
    loop.exec();
    ASSERT_FALSE(bTimedOut) << "the capture did not finish; it stands at " << doc.GetPosX() << "," << doc.GetPosY();
    EXPECT_EQ(mainWindow.m_nCount, 1);
    EXPECT_TRUE(doc.IsCaptureComplete());
    app.UnregisterBindings(all);
    // KWin's pictures come over D-Bus and a pipe, taking time that no timer counts: the progress
    // tells the time passed all the same, as the settle limits wait it.
    EXPECT_GE(times.GetPassed().count(), 2000) << "too short a capture to tell";
    EXPECT_NEAR(double(times.GetToldMs()), double(times.GetPassed().count()), 100.0)
        << "the progress told " << times.GetToldMs() << " ms of " << times.GetPassed().count() << " ms passed";

    std::int64_t wrong = 0;
    for (std::int64_t y = 0; y < kMapH; ++y)
        for (std::int64_t x = 0; x < kMapW; ++x)
            wrong += PackColor(doc.GetImage().GetPixelColor(x, kMapH - 1 - y)) != picture.GetPixel(x, y);
    EXPECT_EQ(wrong, 0);
}
