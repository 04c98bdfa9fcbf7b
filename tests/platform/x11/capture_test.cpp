// A whole capture on the X11 platform, as a user makes one: feh shows a generated 3000 x 2000
// map at 100 %, the capture region lies exactly over its window, the totals are set, the map is
// dragged to its top-left corner, and the real automatic-start hotkey is pressed. Everything else
// is the program's own chain: the hotkey through the Qt event loop to the message filter, grabs,
// XTest drags into feh, the Qt timer, until the last tile brings the main window to the front.
// The saved TIFF is the map: exactly at 8 bits, within JPEG error at 24.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "endofcapture.h"
#include "imaging/palettes.h"
#include "platform/qt/qtmainwindowtimer.h"
#include "platform/qt/qtsocketpump.h"
#include "platform/sim/mappicture.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11hotkeys.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"
#include "tiffread.h"
#include "x11testing.h"

namespace {

constexpr int kMapW = 3000, kMapH = 2000;
// feh's window and the capture region over it: three tiles a row (steps 960, then the last 840)
// and three rows (720, then 380).
const CRect kRegion(40, 40, 1240, 940);

std::vector<RGBQUAD> ColoursOf(int bpp)
{
    std::vector<RGBQUAD> colours;
    if (bpp == 8) {
        // The standard 8-bit palette without black (black is never pasted): the reduction to
        // 8 bits then keeps every pixel.
        const RGBQUAD* pal = StandardPalette(8);
        for (std::uint32_t i = 0; i < StandardPaletteSize(8); ++i)
            if (pal[i].rgbRed | pal[i].rgbGreen | pal[i].rgbBlue)
                colours.push_back(pal[i]);
    } else {
        for (int i = 1; i < 64; ++i)
            colours.push_back(MakeRGB(std::uint8_t(i * 4), std::uint8_t(255 - i * 3), std::uint8_t((i * 37) % 256)));
    }
    return colours;
}

} // namespace

TEST(X11Capture, AutomaticCaptureOfFehsMapSavesTheMap)
{
    for (int bpp : {8, 24}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        CPatternMapPicture picture(kMapW, kMapH, ColoursOf(bpp), 5, bpp == 8 ? 3 : 16);
        x11test::Feh feh(picture, kRegion.left, kRegion.top, int(kRegion.Width()), int(kRegion.Height()));

        X11Diagnosis diag;
        auto connection = CX11Connection::Open(true, &diag);
        ASSERT_TRUE(connection) << GetX11ProblemText(diag);
        CX11Screen screen(connection);
        CX11Pointer pointer(connection);
        auto hotkeys = CX11HotKeyService::Create(&diag);
        ASSERT_TRUE(hotkeys) << GetX11ProblemText(diag);
        CQtSocketPump pump(*hotkeys);
        CQtMainWindowTimer timer;
        QEventLoop loop;
        CEndOfCapture mainWindow(loop);

        // The application as the program wires it.
        CTilmakAppCore app;
        app.BPP = bpp;
        app.delay = 0.25f; // enough for feh to redraw a window of this size
        app.GetHotKey(AUTOSTART) = CHotKey(AUTOSTART, 0, 0x78, "自动截屏+拖曳 开启");
        app.GetHotKey(AUTOSTOP) = CHotKey(AUTOSTOP, 0, 0x79, "自动截屏+拖曳 关闭");
        app.GetHotKey(STEP) = CHotKey(STEP, 0, 0x7A, "截屏+拖曳");
        app.GetHotKey(SNAP) = CHotKey(SNAP, 0, 0x77, "截屏");
        app.SetHotKeyService(hotkeys.get());
        app.SetMainWindowTimer(&timer);
        timer.SetHandler([&](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });

        CTilmakDoc doc;
        doc.SetCaptureSettings(app.GetCaptureSettings());
        doc.SetPlatform(
            CapturePlatform{.pScreen = &screen, .pPointer = &pointer, .pMainWindow = &mainWindow, .pTimer = &timer});
        doc.OnNewDocument();
        app.SetActiveDoc(&doc);

        // Region page and typed totals.
        doc.SetRegion(kRegion);
        doc.SetMapTotal(MapAxis::Width, kMapW);
        doc.SetMapTotal(MapAxis::Height, kMapH);
        // Start page: capture mode from the top-left tile, the mosaic prepared, four hotkeys.
        doc.BeginCapture();
        MosaicState state = MosaicState::NoMapSize;
        ASSERT_TRUE(doc.PrepareMosaic(&state));
        ASSERT_EQ(state, MosaicState::Ready);
        for (HotKeyId id : {AUTOSTART, AUTOSTOP, STEP, SNAP})
            ASSERT_NE(app.RegisterBinding(app.GetHotKey(id)), 0) << id;

        // feh is up, showing the map centred; the user drags it to its top-left corner (feh stops
        // at the picture's edges).
        ASSERT_TRUE(x11test::WaitFor([&] {
            return x11test::ShowsPicture(screen, kRegion, picture, (kMapW - kRegion.Width()) / 2,
                                         (kMapH - kRegion.Height()) / 2);
        })) << "feh does not show the map";
        for (int i = 0; i < 3; ++i) {
            pointer.MoveTo(kRegion.left + 20, kRegion.top + 20);
            pointer.LeftButtonDown();
            pointer.MoveTo(kRegion.right - 20, kRegion.bottom - 20);
            pointer.LeftButtonUp();
            pointer.MoveTo(0, 0);
        }
        ASSERT_TRUE(x11test::WaitFor([&] { return x11test::ShowsPicture(screen, kRegion, picture, 0, 0); }))
            << "feh does not show the map's top-left corner";

        // ... and presses the automatic-start hotkey.
        bool bTimedOut = false;
        QTimer::singleShot(0, [] { x11test::Xdotool({"key", "F9"}); });
        QTimer::singleShot(120000, [&] {
            bTimedOut = true;
            loop.quit();
        });
        loop.exec();
        ASSERT_FALSE(bTimedOut) << "the capture did not finish; it stands at " << doc.GetPosX() << "," << doc.GetPosY();
        EXPECT_EQ(mainWindow.m_nCount, 1);
        EXPECT_TRUE(doc.IsCaptureComplete());
        EXPECT_EQ(doc.GetPosX() + kRegion.Width(), kMapW);
        EXPECT_EQ(doc.GetPosY() + kRegion.Height(), kMapH);
        for (HotKeyId id : {AUTOSTART, AUTOSTOP, STEP, SNAP})
            app.UnregisterBinding(app.GetHotKey(id));

        // The mosaic in memory is the map exactly, at both depths.
        std::int64_t wrongInMemory = 0;
        for (std::int64_t y = 0; y < kMapH; ++y)
            for (std::int64_t x = 0; x < kMapW; ++x) {
                const RGBQUAD c = doc.GetImage().GetPixelColor(x, kMapH - 1 - y);
                wrongInMemory += PackColor(c) != picture.GetPixel(x, y);
            }
        EXPECT_EQ(wrongInMemory, 0);

        const std::string path = x11test::TempPath("capture-" + std::to_string(bpp) + ".tif");
        ASSERT_TRUE(doc.OnSaveDocument(path));
        tilmaktest::TiffPicture back;
        ASSERT_TRUE(tilmaktest::ReadTiff(path, back));
        const std::int64_t w = back.width, h = back.height;
        const std::vector<std::uint32_t>& saved = back.pixels;
        std::remove(path.c_str());
        ASSERT_EQ(w, kMapW);
        ASSERT_EQ(h, kMapH);
        std::int64_t wrong = 0;
        double sum = 0;
        int worst = 0;
        for (std::int64_t y = 0; y < kMapH; ++y)
            for (std::int64_t x = 0; x < kMapW; ++x) {
                const std::uint32_t a = saved[static_cast<std::size_t>(y * kMapW + x)], b = picture.GetPixel(x, y);
                wrong += a != b;
                for (int shift : {0, 8, 16}) {
                    const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                    sum += d;
                    worst = std::max(worst, d);
                }
            }
        if (bpp == 8) {
            EXPECT_EQ(wrong, 0);
        } else {
            EXPECT_LT(sum / (3.0 * kMapW * kMapH), 2.0);
            EXPECT_LT(worst, 100);
        }
    }
}
