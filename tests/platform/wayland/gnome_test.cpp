// The desktop portal's services on a real GNOME compositor: a headless mutter with the portal and
// its GNOME backend, imv-wayland as the map program. The test answers the desktop's consent dialog
// with clicks of its own, as the user would. A refused dialog ends in a message that says what to
// do, the end of the sharing reaches the program, and a whole automatic capture through the
// program's backend for the portal gives the map. (Grabs and drags there are the screen and
// pointer conformance suite's.)
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include <QEventLoop>
#include <QTimer>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "desktopsession.h"
#include "drag.h"
#include "endofcapture.h"
#include "imaging/palettes.h"
#include "imv.h"
#include "mapscreen.h"
#include "muttercontrol.h"
#include "platform/portal/portalbackend.h"
#include "platform/portal/portalservices.h"
#include "platform/portal/portalsession.h"
#include "progresstimes.h"
#include "testbackend.h"

using desktoptest::CProgressTimes;
using desktoptest::CTestBackend;
using desktoptest::Drag;
using desktoptest::LocateMap;
using desktoptest::PumpUntil;
using desktoptest::Shows;
using desktoptest::WaitFor;

namespace {

constexpr int kMapW = 3000, kMapH = 2000;

// The part of the screen the map program's window covers in any case (mutter may leave a strip
// at the top free of it).
const CRect kInner(200, 150, 1080, 650);

using Answer = DialogAnswer;

// Waits for the dialog, then answers it.
void AnswerDialog(CMutterControl& hands, Answer answer)
{
    const std::string failure = hands.AnswerPortalDialog(answer);
    if (failure.empty())
        return;
    desktoptest::SaveScreen(hands.GetScreen(), desktoptest::TempPath("no-dialog.png"));
    ADD_FAILURE() << failure << "; the screen is in " << desktoptest::TempPath("no-dialog.png");
}

// Starts the services, the dialog answered as asked: by a thread of its own, as the start waits for
// the answer.
bool StartServices(CPortalServices& services, CMutterControl& hands, Answer answer, std::string* pText)
{
    std::thread user([&hands, answer] { AnswerDialog(hands, answer); });
    const bool bStarted = services.Start("", 60000, pText);
    user.join();
    return bStarted;
}

// Waits until imv shows the map and tells where; on failure the message names a screenshot.
::testing::AssertionResult WaitForMap(IScreen& screen, const IMapPicture& picture, std::int64_t& ox, std::int64_t& oy)
{
    if (WaitFor([&] { return LocateMap(screen, picture, kInner, ox, oy); }))
        return ::testing::AssertionSuccess();
    desktoptest::SaveScreen(screen, desktoptest::TempPath("no-map.png"));
    return ::testing::AssertionFailure() << "imv does not show the map; the screen is in "
                                         << desktoptest::TempPath("no-map.png");
}

} // namespace

TEST(GnomePortal, ARefusedDialogEndsInAMessageThatSaysWhatToDo)
{
    CMutterControl hands;
    ASSERT_TRUE(hands.IsReady()) << "mutter's own screen cast does not run";
    struct RefusalCase {
        Answer answer;
        const char* said;
    };
    const RefusalCase cases[] = {
        {Answer::Cancel, "没有允许共享屏幕和远程控制"},
        {Answer::ShareWithoutPointer, "没有允许远程交互"},
    };
    for (const RefusalCase& c : cases) {
        CPortalServices services;
        std::string text;
        EXPECT_FALSE(StartServices(services, hands, c.answer, &text));
        EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_NE(text.find("打开“允许远程交互”"), std::string::npos) << text;
        EXPECT_FALSE(services.screen);
        EXPECT_FALSE(services.pointer);
    }
}

// The program itself on this desktop: it asks through the portal at start; refused, it says in
// Chinese what the user can do and ends once the message is closed; allowed, it runs.
TEST(GnomePortal, TheProgramAsksAtStartAndSaysWhatToDoWhenRefused)
{
    const std::string exe = TILMAK_EXE;
    CMutterControl hands;
    ASSERT_TRUE(hands.IsReady()) << "mutter's own screen cast does not run";
    const std::string errors = desktoptest::TempPath("stderr.txt");
    auto start = [&] {
        return desktoptest::Spawn(
            {"sh", "-c", "unset DISPLAY TILMAK_PLATFORM; LANG=zh_CN.UTF-8 exec \"$0\" 2>\"$1\"", exe, errors});
    };
    auto said = [&errors] {
        std::ifstream in(errors);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    auto ended = [](pid_t pid, int* pStatus) { return waitpid(pid, pStatus, WNOHANG) == pid; };

    pid_t pid = start();
    ASSERT_GT(pid, 0);
    AnswerDialog(hands, Answer::Cancel);
    EXPECT_TRUE(
        WaitFor([&] { return said().find("打开“允许远程交互”") != std::string::npos; }, std::chrono::seconds(20)))
        << said();
    EXPECT_NE(said().find("没有允许共享屏幕和远程控制"), std::string::npos) << said();
    // The same text in a message box, which the user closes.
    int status = 0;
    const bool bEnded = WaitFor(
        [&] {
            hands.PressKey(0xff0d); // Return
            return ended(pid, &status);
        },
        std::chrono::seconds(20));
    if (!bEnded) {
        desktoptest::SaveScreen(hands.GetScreen(), desktoptest::TempPath("still-running.png"));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the program did not end; the screen is in " << desktoptest::TempPath("still-running.png");
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;

    pid = start();
    ASSERT_GT(pid, 0);
    AnswerDialog(hands, Answer::Share);
    // Running: it neither ends nor complains.
    EXPECT_FALSE(WaitFor([&] { return ended(pid, &status); }, std::chrono::seconds(3))) << said();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(said().find("tilmak:"), std::string::npos) << said();
    std::remove(errors.c_str());
}

// The desktop ends the sharing (the user stops it in the desktop's menu): the program hears of it,
// and grabs give nothing rather than the last picture.
TEST(GnomePortal, WhenTheDesktopEndsTheSharingTheProgramHearsOfItAndGrabsGiveNothing)
{
    CMutterControl hands;
    ASSERT_TRUE(hands.IsReady()) << "mutter's own screen cast does not run";
    CTestBackend backend(PlatformKind::Portal, [&hands] { AnswerDialog(hands, Answer::Share); });
    ASSERT_TRUE(backend.IsStarted());
    IScreen& screen = backend.GetScreen();
    ASSERT_TRUE(WaitFor([&] { return screen.Grab(CRect(0, 0, 100, 100)) != nullptr; }));

    static_cast<CPortalBackend&>(backend.Get()).GetServices().session->Close();
    PumpUntil([&] { return !backend.GetScreenLost().empty(); }, 10000);
    const std::string& said = backend.GetScreenLost();
    EXPECT_NE(said.find("桌面结束了屏幕共享"), std::string::npos) << said;
    EXPECT_NE(said.find("可以保存"), std::string::npos) << said;
    EXPECT_FALSE(screen.Grab(CRect(0, 0, 100, 100)));
}

TEST(GnomePortal, AutomaticCaptureThroughThePortalGivesTheMap)
{
    CMutterControl hands;
    ASSERT_TRUE(hands.IsReady()) << "mutter's own screen cast does not run";
    CPatternMapPicture picture(kMapW, kMapH, desktoptest::MapColours(), 5, 16);
    desktoptest::Imv imv(picture, {"-f"});
    std::int64_t ox = 0, oy = 0;
    ASSERT_TRUE(WaitForMap(hands.GetScreen(), picture, ox, oy));
    // The program's own backend for the portal.
    CTestBackend backend(PlatformKind::Portal, [&hands] { AnswerDialog(hands, Answer::Share); });
    ASSERT_TRUE(backend.IsStarted());
    IScreen& screen = backend.GetScreen();
    IPointer& pointer = backend.GetPointer();
    ASSERT_TRUE(WaitFor([&] { return Shows(screen, kInner, picture, kInner.left - ox, kInner.top - oy); }));

    QEventLoop loop;
    CEndOfCapture mainWindow(loop);
    // The application as the program wires it; hotkeys come from `tilmak --hotkey` here.
    CTilmakAppCore app;
    app.BPP = 24;
    app.delay = 1.0f;
    CapturePlatform platform = backend.GetPlatform();
    app.SetMainWindowTimer(platform.pTimer);
    backend.SetTimerHandler([&](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });

    const CRect region(40, 60, 1240, 780);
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

    // The user drags the map's top-left corner into the region's, and drags again from where the
    // map stands if the desktop lost the drag ...
    bool bAtCorner = false;
    std::string tried;
    for (int attempt = 0; attempt < 4 && !bAtCorner; ++attempt) {
        if (attempt > 0 && !WaitFor([&] { return LocateMap(screen, picture, kInner, ox, oy); })) {
            tried += " and then could not find it";
            break;
        }
        tried += " " + std::to_string(ox) + "," + std::to_string(oy);
        // Both ends on the screen, about its middle: the portal refuses a position outside the
        // stream ("Invalid position"), and imv may start its map 40 px lower than centred.
        const ScreenSize size = screen.GetScreenSize();
        const int dx = int(region.left - ox), dy = int(region.top - oy);
        const int x0 = size.cx / 2 - dx / 2, y0 = size.cy / 2 - dy / 2;
        Drag(pointer, x0, y0, x0 + dx, y0 + dy);
        // A loaded desktop may show a drag seconds late: a drag made again before it shows moves
        // the map twice. So again only once the map has kept its place a while longer, and the
        // corner counts once it stays there.
        const std::int64_t fromX = ox, fromY = oy;
        WaitFor(
            [&] {
                return Shows(screen, region, picture, 0, 0) ||
                       (LocateMap(screen, picture, kInner, ox, oy) && (ox != fromX || oy != fromY));
            },
            std::chrono::seconds(15));
        bAtCorner = Shows(screen, region, picture, 0, 0);
        if (bAtCorner) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            bAtCorner = Shows(screen, region, picture, 0, 0);
        }
    }
    if (!bAtCorner) {
        desktoptest::SaveScreen(screen, desktoptest::TempPath("no-corner.png"));
        std::string refusal;
        const int refused =
            static_cast<CPortalBackend&>(backend.Get()).GetServices().session->GetRefusedInput(&refusal);
        FAIL() << "imv does not show the map's top-left corner in the region after drags from" << tried
               << "; the portal refused " << refused << " pointer events" << (refused ? " (last: " + refusal + ")" : "")
               << "; the screen is in " << desktoptest::TempPath("no-corner.png");
    }

    // ... and presses the automatic-start key, bound in the desktop's settings to the command line.
    CProgressTimes times(doc);
    bool bTimedOut = false;
    QTimer::singleShot(0, [&] { app.PreTranslateMessage(TilmakMessage::HotKey(AUTOSTART)); });
    QTimer::singleShot(150000, [&] {
        bTimedOut = true;
        loop.quit();
    });
    loop.exec();
    ASSERT_FALSE(bTimedOut) << "the capture did not finish; it stands at " << doc.GetPosX() << "," << doc.GetPosY();
    EXPECT_EQ(mainWindow.m_nCount, 1);
    EXPECT_TRUE(doc.IsCaptureComplete());
    // The stream's frames and the session's drags take time that no timer counts: the progress
    // tells the time passed all the same, as the settle limits wait it.
    EXPECT_GE(times.GetPassed().count(), 2000) << "too short a capture to tell";
    EXPECT_NEAR(double(times.GetToldMs()), double(times.GetPassed().count()), 100.0)
        << "the progress told " << times.GetToldMs() << " ms of " << times.GetPassed().count() << " ms passed";

    std::int64_t wrong = 0;
    for (std::int64_t y = 0; y < kMapH; ++y)
        for (std::int64_t x = 0; x < kMapW; ++x)
            wrong += PackColor(doc.GetImage().GetPixelColor(x, kMapH - 1 - y)) != picture.GetPixel(x, y);
    // A wrong mosaic must never be reported as checked.
    const CaptureReport& report = doc.GetReport();
    EXPECT_EQ(wrong, 0) << "the checks reported: " << report.Summary(kMapW, kMapH);
    EXPECT_TRUE(wrong == 0 || !report.IsClean()) << wrong << " wrong pixels in a capture reported as checked";
}
