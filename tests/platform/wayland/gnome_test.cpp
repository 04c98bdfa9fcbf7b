// The desktop portal's services on a real GNOME compositor: a headless mutter with the portal and
// its GNOME backend, imv-wayland as the map program. The test answers the desktop's consent dialog
// with clicks of its own, as the user would. Grabs from the stream come back exact to the pixel,
// drags through the remote-desktop session move imv's map by exactly the distance dragged, a
// refused dialog ends in a message that says what to do, and a whole automatic capture through
// the portal gives the map.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include <QEventLoop>
#include <QTimer>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "endofcapture.h"
#include "imaging/palettes.h"
#include "muttercontrol.h"
#include "platform/portal/portalservices.h"
#include "platform/portal/portalsession.h"
#include "platform/portal/remotepointer.h"
#include "platform/portal/streamscreen.h"
#include "platform/qt/qtmainwindowtimer.h"
#include "swaytesting.h"

using swaytest::Shows;
using swaytest::WaitFor;

namespace {

constexpr int kMapW = 3000, kMapH = 2000;

// The part of the screen the map program's window covers in any case (mutter may leave a strip
// at the top free of it).
const CRect kInner(200, 150, 1080, 650);

// Where the picture's top-left pixel stands on the screen, wherever the map program put it; false
// when the middle of the screen does not show it.
bool LocateMap(IScreen& screen, const IMapPicture& picture, std::int64_t& ox, std::int64_t& oy)
{
    auto shot = screen.Grab(kInner);
    if (!shot)
        return false;
    auto at = [&shot](std::int64_t x, std::int64_t y) {
        return *reinterpret_cast<const std::uint32_t*>(shot->GetBits() + (y - kInner.top) * shot->GetStride() +
                                                       (x - kInner.left) * 4) &
               0xFFFFFF;
    };
    const std::int64_t probes[][2] = {{640, 400},
                                      {kInner.left, kInner.top},
                                      {kInner.right - 1, kInner.bottom - 1},
                                      {kInner.left + 301, kInner.top + 17}};
    for (std::int64_t y = kInner.bottom - picture.GetHeight(); y <= kInner.top; ++y)
        for (std::int64_t x = kInner.right - picture.GetWidth(); x <= kInner.left; ++x) {
            bool bMatch = true;
            for (const auto& p : probes)
                if (at(p[0], p[1]) != picture.GetPixel(p[0] - x, p[1] - y)) {
                    bMatch = false;
                    break;
                }
            if (bMatch && Shows(screen, kInner, picture, kInner.left - x, kInner.top - y)) {
                ox = x;
                oy = y;
                return true;
            }
        }
    return false;
}

// Whether two grabs hold the same pixels.
bool SamePixels(const CScreenBitmap& a, const CScreenBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (std::int64_t y = 0; y < a.GetHeight(); ++y)
        for (std::int64_t x = 0; x < a.GetWidth(); ++x)
            if ((reinterpret_cast<const std::uint32_t*>(a.GetBits() + y * a.GetStride())[x] & 0xFFFFFF) !=
                (reinterpret_cast<const std::uint32_t*>(b.GetBits() + y * b.GetStride())[x] & 0xFFFFFF))
                return false;
    return true;
}

using Answer = DialogAnswer;

// Waits for the dialog, then answers it.
void AnswerDialog(CMutterControl& hands, Answer answer)
{
    const std::string failure = hands.AnswerPortalDialog(answer);
    if (failure.empty())
        return;
    swaytest::SaveScreen(hands.GetScreen(), swaytest::TempPath("no-dialog.png"));
    ADD_FAILURE() << failure << "; the screen is in " << swaytest::TempPath("no-dialog.png");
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

void Drag(IPointer& pointer, int x0, int y0, int x1, int y1)
{
    pointer.MoveTo(x0, y0);
    pointer.LeftButtonDown();
    pointer.MoveTo(x1, y1);
    pointer.LeftButtonUp();
    pointer.MoveTo(0, 0);
    pointer.Flush();
}

// Waits until imv shows the map and tells where; on failure the message names a screenshot.
::testing::AssertionResult WaitForMap(IScreen& screen, const IMapPicture& picture, std::int64_t& ox, std::int64_t& oy)
{
    if (WaitFor([&] { return LocateMap(screen, picture, ox, oy); }))
        return ::testing::AssertionSuccess();
    swaytest::SaveScreen(screen, swaytest::TempPath("no-map.png"));
    return ::testing::AssertionFailure() << "imv does not show the map; the screen is in "
                                         << swaytest::TempPath("no-map.png");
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
    const std::string errors = swaytest::TempPath("stderr.txt");
    auto start = [&] {
        return swaytest::Spawn(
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
        swaytest::SaveScreen(hands.GetScreen(), swaytest::TempPath("still-running.png"));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the program did not end; the screen is in " << swaytest::TempPath("still-running.png");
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

TEST(GnomePortal, GrabsFromTheStreamAreExactAndDragsMoveTheMapByTheDistanceDragged)
{
    CMutterControl hands;
    ASSERT_TRUE(hands.IsReady()) << "mutter's own screen cast does not run";
    CPatternMapPicture picture(kMapW, kMapH, swaytest::MapColours(), 7, 16);
    swaytest::Imv imv(picture, {"-f"});
    std::int64_t ox = 0, oy = 0;
    ASSERT_TRUE(WaitForMap(hands.GetScreen(), picture, ox, oy));

    CPortalServices services;
    std::string text;
    ASSERT_TRUE(StartServices(services, hands, Answer::Share, &text)) << text;
    IScreen& screen = *services.screen;
    EXPECT_EQ(screen.GetScreenSize().cx, 1280);
    EXPECT_EQ(screen.GetScreenSize().cy, 800);
    // The dialog goes; the map shows again.
    ASSERT_TRUE(WaitFor([&] { return Shows(screen, kInner, picture, kInner.left - ox, kInner.top - oy); }))
        << "the stream does not show the map";

    struct GrabCase {
        CRect asked;
        CRect got;
    };
    const GrabCase grabs[] = {
        {CRect(0, 0, 1280, 800), CRect(0, 0, 1280, 800)},           {CRect(101, 37, 102, 38), CRect(101, 37, 102, 38)},
        {CRect(333, 211, 1031, 219), CRect(333, 211, 1031, 219)},   {CRect(-20, -30, 70, 40), CRect(0, 0, 70, 40)},
        {CRect(1200, 700, 1400, 900), CRect(1200, 700, 1280, 800)},
    };
    // Each the same as mutter's own picture of the screen; the map inside exact to the pixel.
    for (const GrabCase& g : grabs) {
        auto bitmap = screen.Grab(g.asked);
        ASSERT_TRUE(bitmap) << g.asked.left << "," << g.asked.top;
        EXPECT_EQ(bitmap->GetWidth(), g.got.Width());
        EXPECT_EQ(bitmap->GetHeight(), g.got.Height());
        auto seen = hands.GetScreen().Grab(g.got);
        ASSERT_TRUE(seen);
        EXPECT_TRUE(SamePixels(*bitmap, *seen)) << g.asked.left << "," << g.asked.top;
    }
    EXPECT_TRUE(Shows(screen, kInner, picture, kInner.left - ox, kInner.top - oy));
    EXPECT_FALSE(screen.Grab(CRect(1300, 0, 1400, 100))) << "wholly off the screen";
    EXPECT_FALSE(screen.Grab(CRect(10, 10, 10, 50))) << "empty";

    // Drags there and back, each moving the map by exactly its length; the first grab after each
    // is already the moved map.
    const std::pair<int, int> moves[] = {{-300, -200}, {300, 200}, {-517, 3}, {1, -1}, {516, 197}};
    for (const auto& [dx, dy] : moves) {
        Drag(*services.pointer, 640, 400, 640 + dx, 400 + dy);
        ox += dx;
        oy += dy;
        if (!WaitFor([&] { return Shows(screen, kInner, picture, kInner.left - ox, kInner.top - oy); })) {
            std::int64_t x = 0, y = 0;
            const bool bFound = LocateMap(screen, picture, x, y);
            ADD_FAILURE() << "after a drag by " << dx << "," << dy << " the map stands "
                          << (bFound ? "at " + std::to_string(x) + "," + std::to_string(y) : "nowhere in sight")
                          << ", not at " << ox << "," << oy;
            if (!bFound)
                break;
            ox = x, oy = y;
        }
    }

    // The desktop ends the sharing: the program hears of it, and grabs give nothing rather than
    // the last picture.
    std::string ended;
    services.WatchStream([&ended](const std::string& said) { ended = said; });
    services.session->Close();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!ended.empty())
            loop.quit();
    });
    poll.start(50);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_NE(ended.find("桌面结束了屏幕共享"), std::string::npos) << ended;
    EXPECT_NE(ended.find("可以保存"), std::string::npos) << ended;
    EXPECT_FALSE(screen.Grab(CRect(0, 0, 100, 100)));
}

TEST(GnomePortal, AutomaticCaptureThroughThePortalGivesTheMap)
{
    CMutterControl hands;
    ASSERT_TRUE(hands.IsReady()) << "mutter's own screen cast does not run";
    CPatternMapPicture picture(kMapW, kMapH, swaytest::MapColours(), 5, 16);
    swaytest::Imv imv(picture, {"-f"});
    std::int64_t ox = 0, oy = 0;
    ASSERT_TRUE(WaitForMap(hands.GetScreen(), picture, ox, oy));
    CPortalServices services;
    std::string text;
    ASSERT_TRUE(StartServices(services, hands, Answer::Share, &text)) << text;
    IScreen& screen = *services.screen;
    IPointer& pointer = *services.pointer;
    ASSERT_TRUE(WaitFor([&] { return Shows(screen, kInner, picture, kInner.left - ox, kInner.top - oy); }));

    CQtMainWindowTimer timer;
    QEventLoop loop;
    CEndOfCapture mainWindow(loop);
    // The application as the program wires it; hotkeys come from `tilmak --hotkey` here.
    CTilmakAppCore app;
    app.BPP = 24;
    app.delay = 1.0f;
    app.SetMainWindowTimer(&timer);
    timer.SetHandler([&](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });

    const CRect region(40, 60, 1240, 780);
    CTilmakDoc doc;
    doc.SetCaptureSettings(app.GetCaptureSettings());
    doc.SetPlatform(
        CapturePlatform{.pScreen = &screen, .pPointer = &pointer, .pMainWindow = &mainWindow, .pTimer = &timer});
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
        if (attempt > 0 && !WaitFor([&] { return LocateMap(screen, picture, ox, oy); })) {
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
                       (LocateMap(screen, picture, ox, oy) && (ox != fromX || oy != fromY));
            },
            std::chrono::seconds(15));
        bAtCorner = Shows(screen, region, picture, 0, 0);
        if (bAtCorner) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            bAtCorner = Shows(screen, region, picture, 0, 0);
        }
    }
    if (!bAtCorner) {
        swaytest::SaveScreen(screen, swaytest::TempPath("no-corner.png"));
        std::string refusal;
        const int refused = services.session->GetRefusedInput(&refusal);
        FAIL() << "imv does not show the map's top-left corner in the region after drags from" << tried
               << "; the portal refused " << refused << " pointer events" << (refused ? " (last: " + refusal + ")" : "")
               << "; the screen is in " << swaytest::TempPath("no-corner.png");
    }

    // ... and presses the automatic-start key, bound in the desktop's settings to the command line.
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

    std::int64_t wrong = 0;
    for (std::int64_t y = 0; y < kMapH; ++y)
        for (std::int64_t x = 0; x < kMapW; ++x)
            wrong += PackColor(doc.GetImage().GetPixelColor(x, kMapH - 1 - y)) != picture.GetPixel(x, y);
    // A wrong mosaic must never be reported as checked.
    const CaptureReport& report = doc.GetReport();
    EXPECT_EQ(wrong, 0) << "the checks reported: " << report.Summary(kMapW, kMapH);
    EXPECT_TRUE(wrong == 0 || !report.IsClean()) << wrong << " wrong pixels in a capture reported as checked";
}
