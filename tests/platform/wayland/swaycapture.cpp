#include "swaycapture.h"
#include "endofcapture.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <cstdlib>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "platform/qt/qtmainwindowtimer.h"
#include "platform/qt/qtsocketpump.h"
#include "platform/wayland/swayhotkeys.h"
#include "platform/wayland/waylandconnection.h"
#include "swaytesting.h"

namespace swaytest {

std::shared_ptr<CWaylandConnection> Connect()
{
    std::string error;
    auto connection = CWaylandConnection::Open(&error);
    EXPECT_TRUE(connection) << error;
    return connection;
}

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (cond())
            loop.quit();
    });
    poll.start(10);
    bool bTimedOut = false;
    QTimer::singleShot(timeoutMs, [&] {
        bTimedOut = true;
        loop.quit();
    });
    if (!cond())
        loop.exec();
    return cond() && !bTimedOut;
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

void DragCornerToRegion(IScreen& screen, IPointer& pointer, const IMapPicture& picture, const CRect& region,
                        std::int64_t ox, std::int64_t oy)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        Drag(pointer, 100, 100, int(100 + region.left - ox), int(100 + region.top - oy));
        bool bUnmoved = false;
        if (WaitFor([&] {
                bUnmoved = Shows(screen, region, picture, region.left - ox, region.top - oy);
                return Shows(screen, region, picture, 0, 0);
            }))
            return;
        if (!bUnmoved)
            break;
    }
    const std::string shot = TempPath("no-corner.png");
    SaveScreen(screen, shot);
    FAIL() << "imv does not show the map's top-left corner in the region; the screen is in " << shot;
}

void CaptureTheWholeMap(IScreen& screen, IPointer& pointer, const IMapPicture& picture, const CRect& region)
{
    const std::int64_t mapW = picture.GetWidth(), mapH = picture.GetHeight();
    Capture(screen, pointer, region, mapW, mapH, [&](const CTilmakDoc& doc) {
        std::int64_t wrong = 0;
        for (std::int64_t y = 0; y < mapH; ++y)
            for (std::int64_t x = 0; x < mapW; ++x)
                wrong += PackColor(doc.GetImage().GetPixelColor(x, mapH - 1 - y)) != picture.GetPixel(x, y);
        EXPECT_EQ(wrong, 0);
    });
}

void Capture(IScreen& screen, IPointer& pointer, const CRect& region, std::int64_t mapW, std::int64_t mapH,
             const std::function<void(const CTilmakDoc&)>& check)
{
    auto hotkeys = CSwayHotKeyService::Create(std::getenv("SWAYSOCK"));
    ASSERT_TRUE(hotkeys);
    CSwayHotKeyService* pService = hotkeys.get();
    CQtSocketPump pump(
        hotkeys->GetFileDescriptor(), [pService] { pService->ProcessPendingEvents(); },
        [pService] { return pService->HasQueuedEvents(); });
    CQtMainWindowTimer timer;
    QEventLoop loop;
    CEndOfCapture mainWindow(loop);

    // The application as the program wires it.
    CTilmakAppCore app;
    app.BPP = 24;
    app.delay = 1.0f; // imv redraws its picture in software: slowly while the machine is busy
    app.GetHotKey(AUTOSTART) = CHotKey(AUTOSTART, 0, 0x78, "自动截屏+拖曳 开启");
    app.GetHotKey(AUTOSTOP) = CHotKey(AUTOSTOP, 0, 0x79, "自动截屏+拖曳 关闭");
    app.SetHotKeyService(hotkeys.get());
    app.SetMainWindowTimer(&timer);
    timer.SetHandler([&](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });

    CTilmakDoc doc;
    doc.SetCaptureSettings(app.GetCaptureSettings());
    doc.SetPlatform(
        CapturePlatform{.pScreen = &screen, .pPointer = &pointer, .pMainWindow = &mainWindow, .pTimer = &timer});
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

    bool bTimedOut = false;
    QTimer::singleShot(0, [] { Run({"wtype", "-k", "F9"}); });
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

    check(doc);
}

} // namespace swaytest
