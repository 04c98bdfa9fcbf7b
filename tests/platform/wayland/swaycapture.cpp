#include "swaycapture.h"
#include "endofcapture.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "desktopsession.h"
#include "drag.h"
#include "mapscreen.h"
#include "platform/wayland/waylandconnection.h"
#include "progresstimes.h"
#include "testbackend.h"

using desktoptest::Shows;
using desktoptest::WaitFor;

namespace swaytest {

std::shared_ptr<CWaylandConnection> Connect()
{
    std::string error;
    auto connection = CWaylandConnection::Open(&error);
    EXPECT_TRUE(connection) << error;
    return connection;
}

void DragCornerToRegion(IScreen& screen, IPointer& pointer, const IMapPicture& picture, const CRect& region,
                        std::int64_t ox, std::int64_t oy)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        desktoptest::Drag(pointer, 100, 100, int(100 + region.left - ox), int(100 + region.top - oy));
        bool bUnmoved = false;
        if (WaitFor([&] {
                bUnmoved = Shows(screen, region, picture, region.left - ox, region.top - oy);
                return Shows(screen, region, picture, 0, 0);
            }))
            return;
        if (!bUnmoved)
            break;
    }
    const std::string shot = desktoptest::TempPath("no-corner.png");
    desktoptest::SaveScreen(screen, shot);
    FAIL() << "imv does not show the map's top-left corner in the region; the screen is in " << shot;
}

void CaptureTheWholeMap(const IMapPicture& picture, const CRect& region)
{
    const std::int64_t mapW = picture.GetWidth(), mapH = picture.GetHeight();
    Capture(region, mapW, mapH, [&](const CTilmakDoc& doc) {
        std::int64_t wrong = 0;
        for (std::int64_t y = 0; y < mapH; ++y)
            for (std::int64_t x = 0; x < mapW; ++x)
                wrong += PackColor(doc.GetImage().GetPixelColor(x, mapH - 1 - y)) != picture.GetPixel(x, y);
        EXPECT_EQ(wrong, 0);
    });
}

void Capture(const CRect& region, std::int64_t mapW, std::int64_t mapH,
             const std::function<void(const CTilmakDoc&)>& check)
{
    desktoptest::CTestBackend backend(PlatformKind::Wlroots);
    ASSERT_TRUE(backend.IsStarted());
    ASSERT_EQ(backend.Get().GetHotKeyReach().delivery, HotKeyDelivery::SwayBinding);
    QEventLoop loop;
    CEndOfCapture mainWindow(loop);

    // The application as the program wires it.
    CTilmakAppCore app;
    app.BPP = 24;
    app.delay = 1.0f; // imv redraws its picture in software: slowly while the machine is busy
    app.GetHotKey(AUTOSTART) = CHotKey(AUTOSTART, 0, 0x78, "自动截屏+拖曳 开启");
    app.GetHotKey(AUTOSTOP) = CHotKey(AUTOSTOP, 0, 0x79, "自动截屏+拖曳 关闭");
    app.SetHotKeyService(backend.Get().GetHotKeyService());
    CapturePlatform platform = backend.GetPlatform();
    app.SetMainWindowTimer(platform.pTimer);
    backend.SetTimerHandler([&](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });

    CTilmakDoc doc;
    doc.SetCaptureSettings(app.GetCaptureSettings());
    platform.pMainWindow = &mainWindow;
    doc.SetPlatform(platform);
    doc.OnNewDocument();
    app.SetActiveDoc(&doc);
    doc.SetRegion(region);
    doc.SetMapTotal(MapAxis::Width, int(mapW));
    doc.SetMapTotal(MapAxis::Height, int(mapH));
    doc.BeginCapture();
    MosaicState state = MosaicState::NoMapSize;
    ASSERT_EQ(doc.PrepareMosaic(&state), 1);
    for (HotKeyId id : {AUTOSTART, AUTOSTOP})
        ASSERT_NE(app.RegisterBinding(app.GetHotKey(id)), 0) << id;

    desktoptest::CProgressTimes times(doc);
    bool bTimedOut = false;
    QTimer::singleShot(0, [] { desktoptest::Run({"wtype", "-k", "F9"}); });
    QTimer::singleShot(120000, [&] {
        bTimedOut = true;
        loop.quit();
    });
    loop.exec();
    for (HotKeyId id : {AUTOSTART, AUTOSTOP})
        app.UnregisterBinding(app.GetHotKey(id));
    ASSERT_FALSE(bTimedOut) << "the capture did not finish; it stands at " << doc.GetPosX() << "," << doc.GetPosY();
    EXPECT_EQ(mainWindow.m_nCount, 1);
    EXPECT_TRUE(doc.IsCaptureComplete());
    // Grabs, checks and pastes take time that no timer counts: the progress tells the time passed
    // all the same, as the settle limits wait it.
    EXPECT_GE(times.GetPassed().count(), 2000) << "too short a capture to tell";
    EXPECT_NEAR(double(times.GetToldMs()), double(times.GetPassed().count()), 100.0)
        << "the progress told " << times.GetToldMs() << " ms of " << times.GetPassed().count() << " ms passed";

    check(doc);
}

} // namespace swaytest
