// A whole capture of a web map whose tiles arrive late: Chromium shows a Leaflet map (the local
// page latemap/latemap.html) whose every tile appears 200-800 ms after the pan that asked for it,
// a random time for each. The region is the map's rectangle on the screen, the delay is 0 and the
// capture waits for the map to settle; the real automatic-start hotkey starts it, and XTest drags
// walk it. A blind capture at this delay pastes grey holes where tiles had not come yet, and
// Leaflet takes a drag's first move to pick the map up, so a drag made of one move does not move
// it at all. The mosaic must be the map, pixel for pixel.
//
// The page turns off Leaflet's inertia: with it a quick drag glides on after the release, by an
// amount that depends on the drag's speed, far beyond what the overlap check corrects.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "browsertesting.h"
#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "endofcapture.h"
#include "platform/clock.h"
#include "platform/qt/qtmainwindowtimer.h"
#include "platform/qt/qtsocketpump.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11hotkeys.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"
#include "testdoc.h"
#include "x11testing.h"

namespace {

// Three tiles a row and three rows through a region of about 1,250 x 990, with last steps shorter
// than a whole one.
constexpr int kMapW = 3000, kMapH = 2000;

std::string PageTitle()
{
    const unsigned long id = x11test::FindWindow("^latemap");
    return id ? x11test::Output({"xdotool", "getwindowname", std::to_string(id)}) : std::string("(no page)");
}

} // namespace

TEST(X11BrowserCapture, AWebMapWhoseTilesArriveLateIsCapturedExactlyAtDelayZero)
{
    X11Diagnosis diag;
    auto connection = CX11Connection::Open(true, &diag);
    ASSERT_TRUE(connection) << GetX11ProblemText(diag);
    CX11Screen screen(connection);
    CX11Pointer pointer(connection);
    const ScreenSize size = screen.GetScreenSize();
    x11test::Chromium chromium(std::string("file://") + TILMAK_LATEMAP_PAGE + "?seed=13", size.cx, size.cy);

    std::optional<CRect> found;
    ASSERT_TRUE(
        x11test::WaitFor([&] { return (found = x11test::FindLateMap(screen)).has_value(); }, std::chrono::seconds(60)))
        << "chromium does not show the page; running: " << chromium.IsRunning();
    const CRect region = *found;
    const x11test::CLateMapPicture picture(kMapW, kMapH);
    ASSERT_TRUE(x11test::WaitFor([&] { return x11test::ShowsPicture(screen, region, picture, 0, 0); },
                                 std::chrono::seconds(30)))
        << "the page does not show its map's top-left corner: " << PageTitle();

    auto hotkeys = CX11HotKeyService::Create(&diag);
    ASSERT_TRUE(hotkeys) << GetX11ProblemText(diag);
    CQtSocketPump pump(*hotkeys);
    CQtMainWindowTimer timer;
    QEventLoop loop;
    CEndOfCapture mainWindow(loop);
    CSteadyClock clock;

    CTilmakAppCore app;
    app.BPP = 24; // the mosaic in memory keeps every colour of the page
    app.delay = 0.0f;
    app.settle = true;
    app.GetHotKey(AUTOSTART) = CHotKey(AUTOSTART, 0, 0x78, "自动截屏+拖曳 开启");
    app.GetHotKey(AUTOSTOP) = CHotKey(AUTOSTOP, 0, 0x79, "自动截屏+拖曳 关闭");
    app.SetHotKeyService(hotkeys.get());
    app.SetMainWindowTimer(&timer);
    timer.SetHandler([&](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });

    CTestDoc doc;
    doc.SetCaptureSettings(app.GetCaptureSettings());
    doc.SetPlatform(CapturePlatform{
        .pScreen = &screen, .pPointer = &pointer, .pMainWindow = &mainWindow, .pClock = &clock, .pTimer = &timer});
    doc.OnNewDocument();
    app.SetActiveDoc(&doc);
    doc.SetRegion(region);
    doc.SetMapTotal(MapAxis::Width, kMapW);
    doc.SetMapTotal(MapAxis::Height, kMapH);
    doc.BeginCapture();
    MosaicState state = MosaicState::NoMapSize;
    ASSERT_EQ(doc.PrepareMosaic(&state), 1);
    ASSERT_EQ(state, MosaicState::Ready);
    for (HotKeyId id : {AUTOSTART, AUTOSTOP})
        ASSERT_NE(app.RegisterBinding(app.GetHotKey(id)), 0) << id;

    bool bTimedOut = false;
    QTimer::singleShot(0, [] { x11test::Xdotool({"key", "F9"}); });
    QTimer::singleShot(90000, [&] {
        bTimedOut = true;
        loop.quit();
    });
    loop.exec();
    for (HotKeyId id : {AUTOSTART, AUTOSTOP})
        app.UnregisterBinding(app.GetHotKey(id));
    const CaptureReport& report = doc.GetReport();
    const std::string summary = report.Summary(kMapW, kMapH);
    ASSERT_FALSE(bTimedOut) << "the capture did not finish; it stands at " << doc.m_nPosX << "," << doc.m_nPosY
                            << "; the page: " << PageTitle() << "\n"
                            << summary;
    EXPECT_TRUE(doc.IsCaptureComplete());
    EXPECT_EQ(report.Count(SeamCheck::Failed), 0) << summary;
    EXPECT_EQ(report.CountUnsettled(), 0) << summary;

    std::int64_t wrong = 0;
    int firstX = -1, firstY = -1;
    std::vector<std::uint32_t> row(kMapW);
    for (std::int64_t y = 0; y < kMapH; ++y) {
        picture.ReadRow(0, y, kMapW, row.data());
        for (std::int64_t x = 0; x < kMapW; ++x)
            if (PackColor(doc.GetImage().GetPixelColor(x, kMapH - 1 - y)) != row[static_cast<std::size_t>(x)] &&
                wrong++ == 0) {
                firstX = static_cast<int>(x);
                firstY = static_cast<int>(y);
            }
    }
    std::string tiles;
    for (const TileRecord& t : report.GetTiles())
        tiles += std::to_string(t.x) + "," + std::to_string(t.y) + " check " + std::to_string(int(t.check)) +
                 " redrags " + std::to_string(t.redrags) + "; ";
    EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY << "\n" << summary << "\n" << tiles;
    std::printf("region %lld,%lld %lld x %lld\n%s\n", static_cast<long long>(region.left),
                static_cast<long long>(region.top), static_cast<long long>(region.Width()),
                static_cast<long long>(region.Height()), summary.c_str());
}
