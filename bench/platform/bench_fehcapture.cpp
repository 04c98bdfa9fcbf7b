// Whole automatic captures of feh on the X server in DISPLAY (run-fehcapture starts a private
// Xvfb): a generated 6,000 x 4,000 map at 100 % through a 1,200 x 900 region, 8 bits. Each mode
// captures the same map in the same run, from the map's top-left corner:
//   blind-1, blind-0.25, blind-0.05  the fixed delay alone (1 s is the default; 0.05 s the
//                                    smallest that comes out exact on feh)
//   blind-0     the fixed delay alone at 0: fast, and wrong wherever feh had not redrawn yet
//   settle-0    delay 0, waiting for the map to settle and checking each step by its overlap
//   settle-0-hold  the same with every drag's release held still (kStillReleaseHold), as a
//               capture that holds always would drag
// For each: tiles, seconds, tiles per second, wrong mosaic pixels, and what the checks reported.
// Before them, feh's own floor: the drags a capture makes, one after the other from the map's
// top-left corner, each timed from its start until the picture stops changing (the picture grabbed
// back to back), with the drags feh missed (nothing changed for a second; the drag is made again)
// and those that left the map elsewhere. Its median gives the pace no capture of feh can beat, and
// each capture's tiles per second is given against it. floor-25 makes the same drags with the safe
// pause around the press (the capture begins with a quicker one): feh misses a drag whose move it
// reads together with the move to the press point. floor-hold holds every release still.
//
// TILMAK_BENCH_TRACE=1 adds where the time of each tile of the settling capture goes: the drag,
// the wait for its first grab, feh's answer (the first grab that shows a change), the quiet until
// the grab that is taken, and the check and paste until the tile is reported; then the medians.
//
//   bench_fehcapture [modes...]   modes by name (floor among them), all without any
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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
    bool hold = false; // every drag's release held still (kStillReleaseHold)
};
constexpr Mode kModes[] = {
    {"blind-1", 1.0f, false}, {"blind-0.25", 0.25f, false}, {"blind-0.05", 0.05f, false},
    {"blind-0", 0.0f, false}, {"settle-0", 0.0f, true},     {"settle-0-hold", 0.0f, true, true},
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

double MsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool SameGrab(const CScreenBitmap* a, const CScreenBitmap* b)
{
    if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight())
        return false;
    for (std::int64_t y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetBits() + y * a->GetStride(), b->GetBits() + y * b->GetStride(),
                        static_cast<std::size_t>(a->GetWidth()) * 4) != 0)
            return false;
    return true;
}

// The map to its top-left corner, as the user drags it before starting.
bool ToCorner(const IMapPicture& picture, IScreen& screen, IPointer& pointer)
{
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
    return x11test::ShowsPicture(screen, kRegion, picture, 0, 0, 7);
}

// The settling capture's time, tile by tile, as seen from outside the document: its pointer calls,
// its grabs and its progress events.
class CTileTrace {
public:
    void DragStarted()
    {
        if (m_bInDrag)
            return;
        m_bInDrag = true;
        const double now = Now();
        if (m_tile.reported)
            Close(now);
        m_tile = Tile{};
        m_tile.dragStart = now;
        m_before = m_lastHash;
        ++m_tile.drags;
    }
    void DragEnded()
    {
        if (!m_bInDrag)
            return;
        m_bInDrag = false;
        m_tile.dragEnd = Now();
        m_tile.firstGrab = m_tile.changeSeen = m_tile.lastGrabEnd = -1;
    }
    void Grabbed(double start, const CScreenBitmap* grab)
    {
        const double end = Now();
        m_grabMs.push_back(end - start);
        std::uint64_t hash = 1469598103934665603ull;
        for (std::int64_t y = 0; grab && y < grab->GetHeight(); y += 3)
            for (std::int64_t x = 0; x < grab->GetWidth(); x += 2) {
                hash ^= reinterpret_cast<const std::uint32_t*>(grab->GetBits() + y * grab->GetStride())[x];
                hash *= 1099511628211ull;
            }
        m_lastHash = hash;
        if (m_tile.dragEnd < 0)
            return;
        ++m_tile.grabs;
        if (m_tile.firstGrab < 0)
            m_tile.firstGrab = start;
        if (m_tile.changeSeen < 0 && hash != m_before)
            m_tile.changeSeen = end;
        m_tile.lastGrabEnd = end;
    }
    void TileReported()
    {
        m_tile.reported = Now();
        if (m_tile.dragStart < 0) // the first tile: no drag before it
            m_tile = Tile{};
    }
    void Finish() { Close(-1); }
    double Now() const { return MsSince(m_start); }
    void Print() const
    {
        std::printf("            per tile (median ms): drag %.1f, to its first grab %.1f, feh's answer seen %.1f, "
                    "quiet until the grab taken %.1f, check and paste %.1f, to the next drag %.1f; whole %.1f\n",
                    Median(m_drag), Median(m_toFirstGrab), Median(m_toChange), Median(m_quiet), Median(m_check),
                    Median(m_toNext), Median(m_whole));
        std::printf("            grabs: %.1f ms each (median), %.1f a tile (median)\n", Median(m_grabMs),
                    Median(m_grabsPerTile));
    }

private:
    struct Tile {
        double dragStart = -1, dragEnd = -1, firstGrab = -1, changeSeen = -1, lastGrabEnd = -1, reported = 0;
        int drags = 0, grabs = 0;
    };
    void Close(double nextDrag)
    {
        const Tile& t = m_tile;
        if (t.dragStart < 0 || t.firstGrab < 0 || t.reported <= 0)
            return;
        const double seen = t.changeSeen >= 0 ? t.changeSeen : t.lastGrabEnd;
        std::printf("  tile: drag %6.1f  first grab +%6.1f  answer +%6.1f  quiet +%6.1f  check/paste +%6.1f"
                    "  next drag +%6.1f  (%d grabs%s)\n",
                    t.dragEnd - t.dragStart, t.firstGrab - t.dragEnd, seen - t.dragEnd, t.lastGrabEnd - seen,
                    t.reported - t.lastGrabEnd, nextDrag >= 0 ? nextDrag - t.reported : 0.0, t.grabs,
                    t.drags > 1 ? (", dragged " + std::to_string(t.drags) + " times").c_str() : "");
        m_drag.push_back(t.dragEnd - t.dragStart);
        m_toFirstGrab.push_back(t.firstGrab - t.dragEnd);
        m_toChange.push_back(seen - t.dragEnd);
        m_quiet.push_back(t.lastGrabEnd - seen);
        m_check.push_back(t.reported - t.lastGrabEnd);
        m_grabsPerTile.push_back(t.grabs);
        if (nextDrag >= 0) {
            m_toNext.push_back(nextDrag - t.reported);
            m_whole.push_back(nextDrag - t.dragStart);
        }
    }

    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    Tile m_tile;
    bool m_bInDrag = false;
    std::uint64_t m_lastHash = 0, m_before = 0;
    std::vector<double> m_drag, m_toFirstGrab, m_toChange, m_quiet, m_check, m_toNext, m_whole, m_grabMs,
        m_grabsPerTile;
};

class CTracedScreen : public IScreen {
public:
    CTracedScreen(IScreen& inner, CTileTrace& trace) : m_inner(inner), m_trace(trace) {}
    ScreenSize GetScreenSize() const override { return m_inner.GetScreenSize(); }
    std::unique_ptr<CScreenBitmap> Grab(const CRect& rc) override
    {
        const double start = m_trace.Now();
        auto grab = m_inner.Grab(rc);
        m_trace.Grabbed(start, grab.get());
        return grab;
    }

private:
    IScreen& m_inner;
    CTileTrace& m_trace;
};

class CTracedPointer : public IPointer {
public:
    CTracedPointer(IPointer& inner, CTileTrace& trace) : m_inner(inner), m_trace(trace) {}
    void MoveTo(int x, int y) override
    {
        if (x != 0 || y != 0)
            m_trace.DragStarted();
        m_inner.MoveTo(x, y);
    }
    void LeftButtonDown() override { m_inner.LeftButtonDown(); }
    void LeftButtonUp() override { m_inner.LeftButtonUp(); }
    void ShowPointer(bool b) override { m_inner.ShowPointer(b); }
    void Flush() override
    {
        m_inner.Flush();
        m_trace.DragEnded();
    }
    void SetPressPause(std::chrono::milliseconds p) override { m_inner.SetPressPause(p); }
    void SetMovePause(bool b) override { m_inner.SetMovePause(b); }
    void SetReleaseHold(std::chrono::milliseconds h) override { m_inner.SetReleaseHold(h); }

private:
    IPointer& m_inner;
    CTileTrace& m_trace;
};

// A pointer whose pause around the press is fixed, whatever the drags ask for.
class CFixedPausePointer : public IPointer {
public:
    CFixedPausePointer(IPointer& inner, std::chrono::milliseconds pause) : m_inner(inner)
    {
        inner.SetPressPause(pause);
    }
    void MoveTo(int x, int y) override { m_inner.MoveTo(x, y); }
    void LeftButtonDown() override { m_inner.LeftButtonDown(); }
    void LeftButtonUp() override { m_inner.LeftButtonUp(); }
    void ShowPointer(bool b) override { m_inner.ShowPointer(b); }
    void Flush() override { m_inner.Flush(); }
    void SetMovePause(bool b) override { m_inner.SetMovePause(b); }
    void SetReleaseHold(std::chrono::milliseconds h) override { m_inner.SetReleaseHold(h); }

private:
    IPointer& m_inner;
};

// A pointer whose release hold can be forced on every drag, whatever the drags ask for (a capture
// holds its releases only once the map has glided).
class CHoldPointer : public IPointer {
public:
    explicit CHoldPointer(IPointer& inner) : m_inner(inner) {}
    void Force(bool bHold)
    {
        m_bForced = bHold;
        m_inner.SetReleaseHold(bHold ? kStillReleaseHold : std::chrono::milliseconds(0));
    }
    void MoveTo(int x, int y) override { m_inner.MoveTo(x, y); }
    void LeftButtonDown() override { m_inner.LeftButtonDown(); }
    void LeftButtonUp() override { m_inner.LeftButtonUp(); }
    void ShowPointer(bool b) override { m_inner.ShowPointer(b); }
    void Flush() override { m_inner.Flush(); }
    void SetPressPause(std::chrono::milliseconds p) override { m_inner.SetPressPause(p); }
    void SetMovePause(bool b) override { m_inner.SetMovePause(b); }
    void SetReleaseHold(std::chrono::milliseconds h) override
    {
        if (!m_bForced)
            m_inner.SetReleaseHold(h);
    }

private:
    IPointer& m_inner;
    bool m_bForced = false;
};

// feh's floor: the drags the capture makes (its own DragMap, walking the same grid), each timed
// from its start until the picture stops changing. Returns the median, 0 when it could not run.
// With a press pause, every drag is pressed with it (the capture starts with a quicker one).
double RunFloor(const char* name, const IMapPicture& picture, IScreen& screen, IPointer& realPointer,
                std::optional<std::chrono::milliseconds> pressPause = std::nullopt)
{
    std::optional<CFixedPausePointer> fixed;
    if (pressPause)
        fixed.emplace(realPointer, *pressPause);
    IPointer& pointer = fixed ? static_cast<IPointer&>(*fixed) : realPointer;
    if (!ToCorner(picture, screen, pointer)) {
        std::printf("%-11s feh does not show the map's corner\n", name);
        return 0.0;
    }
    CTilmakDoc doc;
    CSteadyClock clock;
    doc.SetPlatform(CapturePlatform{.pScreen = &screen, .pPointer = &pointer, .pClock = &clock});
    doc.OnNewDocument();
    doc.SetRegion(kRegion);
    doc.SetMapTotal(MapAxis::Width, kMapW);
    doc.SetMapTotal(MapAxis::Height, kMapH);
    doc.BeginCapture();

    constexpr auto kStill = std::chrono::milliseconds(250); // no redraw of feh's pauses this long
    constexpr auto kMissed = std::chrono::milliseconds(1000);
    std::vector<double> times;
    int missed = 0, elsewhere = 0;
    for (int guard = 0; guard < 200; ++guard) {
        const WalkState before{doc.GetPosX(), doc.GetPosY(), doc.GetDirection(), doc.GetPendingDir()};
        std::unique_ptr<CScreenBitmap> last = screen.Grab(kRegion);
        const auto start = std::chrono::steady_clock::now();
        if (!doc.DragMap(doc.GetDirection()))
            break;
        std::optional<double> changed;
        for (;;) {
            std::unique_ptr<CScreenBitmap> grab = screen.Grab(kRegion);
            const double now = MsSince(start);
            if (!SameGrab(last.get(), grab.get()))
                changed = now;
            last = std::move(grab);
            if (changed ? now - *changed >= double(kStill.count()) : now >= double(kMissed.count()))
                break;
        }
        if (!changed) {
            // Missed: the walk as it was, and the same drag again.
            ++missed;
            doc.RestoreWalk(before);
            continue;
        }
        times.push_back(*changed);
        if (!x11test::ShowsPicture(screen, kRegion, picture, doc.GetPosX(), doc.GetPosY(), 7))
            ++elsewhere;
    }
    const double median = Median(times);
    std::printf("%-13s drags %3zu  drag start to a still picture: median %.1f ms (%.1f-%.1f)  %6.2f tiles/s"
                "  missed %d  left elsewhere %d\n",
                name, times.size(), median, times.empty() ? 0.0 : *std::min_element(times.begin(), times.end()),
                times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()), median > 0 ? 1000.0 / median : 0.0,
                missed, elsewhere);
    std::fflush(stdout);
    return median;
}

bool RunMode(const Mode& mode, const IMapPicture& picture, IScreen& realScreen, IPointer& realPointer, double floorMs)
{
    CTileTrace trace;
    const bool bTrace = std::getenv("TILMAK_BENCH_TRACE") != nullptr && mode.settle;
    CTracedScreen tracedScreen(realScreen, trace);
    CTracedPointer tracedPointer(realPointer, trace);
    IScreen& screen = bTrace ? static_cast<IScreen&>(tracedScreen) : realScreen;
    IPointer& pointer = bTrace ? static_cast<IPointer&>(tracedPointer) : realPointer;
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
    if (bTrace)
        doc.onCaptureProgress = [&trace](CaptureEvent e) {
            if (e == CaptureEvent::Tile)
                trace.TileReported();
        };
    app.SetActiveDoc(&doc);
    doc.SetRegion(kRegion);
    doc.SetMapTotal(MapAxis::Width, kMapW);
    doc.SetMapTotal(MapAxis::Height, kMapH);
    doc.BeginCapture();
    MosaicState state = MosaicState::NoMapSize;
    if (!doc.PrepareMosaic(&state) || state != MosaicState::Ready)
        return false;

    if (!ToCorner(picture, realScreen, realPointer))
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
    std::printf("%-13s tiles %3d  %7.2f s  %6.2f tiles/s", mode.name, tiles, seconds, tiles / seconds);
    if (floorMs > 0)
        std::printf(" (%.2f of the floor)", tiles / seconds * floorMs / 1000.0);
    std::printf("  wrong pixels %10lld (%.1f %%)%s\n", static_cast<long long>(wrong),
                100.0 * double(wrong) / (double(kMapW) * kMapH), bTimedOut ? "  TIMED OUT" : "");
    std::printf("            %s\n", report.Summary(kMapW, kMapH).c_str());
    if (bTrace) {
        trace.Finish();
        trace.Print();
    }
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
    CX11Pointer x11Pointer(connection);
    CHoldPointer pointer(x11Pointer);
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
    const auto chosen = [&](const char* mode) {
        return names.empty() || std::any_of(names.begin(), names.end(),
                                            [mode](const char* name) { return std::strcmp(name, mode) == 0; });
    };
    bool ok = true;
    double floorMs = 0.0;
    if (chosen("floor")) {
        floorMs = RunFloor("floor", picture, screen, pointer);
        ok = floorMs > 0;
    }
    if (chosen("floor-25"))
        ok = RunFloor("floor-25", picture, screen, pointer, std::chrono::milliseconds(25)) > 0 && ok;
    if (chosen("floor-hold")) {
        pointer.Force(true);
        ok = RunFloor("floor-hold", picture, screen, pointer) > 0 && ok;
        pointer.Force(false);
    }
    for (const Mode& mode : kModes)
        if (chosen(mode.name)) {
            pointer.Force(mode.hold);
            ok = RunMode(mode, picture, screen, pointer, floorMs) && ok;
        }
    return ok ? 0 : 1;
}
