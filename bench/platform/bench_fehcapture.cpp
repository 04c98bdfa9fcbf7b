// Whole automatic captures of feh on the X server in DISPLAY (run-fehcapture starts a private
// Xvfb): a generated 6,000 x 4,000 map at 100 % through a 1,200 x 900 region, 8 bits. Each mode
// captures the same map in the same run, from the map's top-left corner:
//   blind-1, blind-0.25, blind-0.05  the fixed delay alone (1 s is the default; 0.05 s the
//                                    smallest that comes out exact on feh)
//   blind-0     the fixed delay alone at 0: fast, and wrong wherever feh had not redrawn yet
//   settle-0    delay 0, waiting for the map to settle and checking each step by its overlap
// For each: tiles, seconds, tiles per second, wrong mosaic pixels, and what the checks reported.
//
//   bench_fehcapture [modes...]   modes by name, all without any
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "endofcapture.h"
#include "imaging/palettes.h"
#include "platform/clock.h"
#include "platform/qt/qtmainwindowtimer.h"
#include "platform/sim/mappicture.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"
#include "x11testing.h"

namespace {

constexpr int kMapW = 6000, kMapH = 4000;
const CRect kRegion(40, 40, 1240, 940);

struct Mode {
    const char* name;
    float delay;
    bool settle;
};
constexpr Mode kModes[] = {
    {"blind-1", 1.0f, false}, {"blind-0.25", 0.25f, false}, {"blind-0.05", 0.05f, false},
    {"blind-0", 0.0f, false}, {"settle-0", 0.0f, true},
};

std::vector<RGBQUAD> Colours()
{
    std::vector<RGBQUAD> colours;
    const RGBQUAD* pal = StandardPalette(8);
    for (std::uint32_t i = 0; i < StandardPaletteSize(8); ++i)
        if (pal[i].rgbRed | pal[i].rgbGreen | pal[i].rgbBlue)
            colours.push_back(pal[i]);
    return colours;
}

bool RunMode(const Mode& mode, const IMapPicture& picture, IScreen& screen, IPointer& pointer)
{
    CQtMainWindowTimer timer;
    QEventLoop loop;
    CEndOfCapture mainWindow(loop);
    CSteadyClock clock;
    CTilmakAppCore app;
    app.BPP = 8;
    app.delay = mode.delay;
    app.settle = mode.settle;
    app.SetMainWindowTimer(&timer);
    timer.SetHandler([&](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });
    CTilmakDoc doc;
    doc.SetCaptureSettings(app.GetCaptureSettings());
    doc.SetPlatform(CapturePlatform{
        .pScreen = &screen, .pPointer = &pointer, .pMainWindow = &mainWindow, .pClock = &clock, .pTimer = &timer});
    doc.OnNewDocument();
    app.SetActiveDoc(&doc);
    doc.SetRegion(kRegion);
    doc.SetMapTotal(MapAxis::Width, kMapW);
    doc.SetMapTotal(MapAxis::Height, kMapH);
    doc.BeginCapture();
    MosaicState state = MosaicState::NoMapSize;
    if (!doc.PrepareMosaic(&state) || state != MosaicState::Ready)
        return false;

    // The map to its top-left corner, as the user drags it before starting.
    for (int i = 0; i < 8 && !x11test::ShowsPicture(screen, kRegion, picture, 0, 0, 7); ++i) {
        pointer.MoveTo(kRegion.left + 20, kRegion.top + 20);
        pointer.LeftButtonDown();
        pointer.MoveTo(kRegion.right - 20, kRegion.bottom - 20);
        pointer.LeftButtonUp();
        pointer.MoveTo(0, 0);
        pointer.Flush();
        x11test::WaitFor([&] { return x11test::ShowsPicture(screen, kRegion, picture, 0, 0, 7); },
                         std::chrono::milliseconds(500));
    }
    if (!x11test::ShowsPicture(screen, kRegion, picture, 0, 0, 7))
        return false;

    const auto start = std::chrono::steady_clock::now();
    QTimer::singleShot(0, [&] { app.PreTranslateMessage(TilmakMessage::HotKey(AUTOSTART)); });
    bool bTimedOut = false;
    QTimer::singleShot(600000, [&] {
        bTimedOut = true;
        loop.quit();
    });
    loop.exec();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::int64_t wrong = 0;
    std::vector<std::uint32_t> row(kMapW);
    for (std::int64_t y = 0; y < kMapH; ++y) {
        picture.ReadRow(0, y, kMapW, row.data());
        for (std::int64_t x = 0; x < kMapW; ++x)
            wrong += PackColor(doc.GetImage().GetPixelColor(x, kMapH - 1 - y)) != row[static_cast<std::size_t>(x)];
    }
    const CaptureReport& report = doc.GetReport();
    const int tiles = static_cast<int>(report.GetTiles().size());
    std::printf("%-11s tiles %3d  %7.2f s  %6.2f tiles/s  wrong pixels %10lld (%.1f %%)%s\n", mode.name, tiles, seconds,
                tiles / seconds, static_cast<long long>(wrong), 100.0 * double(wrong) / (double(kMapW) * kMapH),
                bTimedOut ? "  TIMED OUT" : "");
    std::printf("            %s\n", report.Summary(kMapW, kMapH).c_str());
    std::fflush(stdout);
    return !bTimedOut;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    X11Diagnosis diag;
    auto connection = CX11Connection::Open(true, &diag);
    if (!connection) {
        std::fprintf(stderr, "bench_fehcapture: no X server: %s\n", GetX11ProblemText(diag).c_str());
        return 1;
    }
    CX11Screen screen(connection);
    std::vector<const char*> names(argv + 1, argv + argc);
    CX11Pointer pointer(connection);
    const CPatternMapPicture picture(kMapW, kMapH, Colours(), 5, 3);
    x11test::Feh feh(picture, kRegion.left, kRegion.top, int(kRegion.Width()), int(kRegion.Height()));
    if (!x11test::WaitFor([&] { return feh.IsRunning() && screen.Grab(kRegion) != nullptr; }, std::chrono::seconds(20)))
        return 1;
    x11test::WaitFor(
        [&] {
            return x11test::ShowsPicture(screen, kRegion, picture, (kMapW - kRegion.Width()) / 2,
                                         (kMapH - kRegion.Height()) / 2, 7);
        },
        std::chrono::seconds(20));

    std::printf("feh capture: %d x %d map, %lld x %lld region, 8 bits, one run\n", kMapW, kMapH,
                static_cast<long long>(kRegion.Width()), static_cast<long long>(kRegion.Height()));
    bool ok = true;
    for (const Mode& mode : kModes) {
        bool chosen = names.empty();
        for (const char* name : names)
            chosen = chosen || std::strcmp(name, mode.name) == 0;
        if (chosen)
            ok = RunMode(mode, picture, screen, pointer) && ok;
    }
    return ok ? 0 : 1;
}
