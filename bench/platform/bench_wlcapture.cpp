// Whole automatic captures of one map in imv on three desktops, each the program's own chain of
// grab, drag and paste there: X11 (imv-x11 on an Xvfb with openbox; grabs with MIT-SHM, drags with XTest),
// sway (imv-wayland in a headless sway; screencopy and the virtual pointer) and GNOME (imv-wayland
// in a headless mutter; the portal's screen-cast stream and remote pointer, the dialog answered by
// the bench's own hands). The same 3,000 x 2,000 map at 100 % on a 1,280 x 800 screen, through a
// 1,200 x 720 region, 24 bits, from the map's top-left corner, in these modes:
//   settle-0   delay 0, waiting for the map to settle and checking each step by its overlap
//   blind-1    the fixed delay of 1 s alone (the default)
// For each: tiles, seconds, tiles per second, wrong mosaic pixels, and what the checks reported. run-wlcapture starts
// the three sessions as the tests' fixtures do and runs this once in each, in one go.
//
//   bench_wlcapture x11|sway|gnome [modes...]   modes by name, all without any
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "desktopsession.h"
#include "endofcapture.h"
#include "imv.h"
#include "mapscreen.h"
#include "muttercontrol.h"
#include "platform/clock.h"
#include "platform/portal/portalservices.h"
#include "platform/portal/portalsession.h"
#include "platform/portal/remotepointer.h"
#include "platform/portal/streamscreen.h"
#include "platform/qt/qtmainwindowtimer.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrpointer.h"
#include "platform/wayland/wlrscreen.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"

namespace {

constexpr int kMapW = 3000, kMapH = 2000;
const CRect kRegion(40, 60, 1240, 780);

struct Mode {
    const char* name;
    float delay;
    bool settle;
};
constexpr Mode kModes[] = {{"settle-0", 0.0f, true}, {"blind-1", 1.0f, false}};

// A second look at the screen, through another stream, for the trace (GNOME only).
IScreen* g_witness = nullptr;

// TILMAK_BENCH_TRACE=1: a line for each drag, each grab that shows something new and each tile,
// with where the map really stood in the grab, so that a wrong mosaic can be traced to the step
// that made it and to what the checks said of that step.
class CTrace {
public:
    explicit CTrace(const IMapPicture& picture) : m_on(std::getenv("TILMAK_BENCH_TRACE") != nullptr)
    {
        if (!m_on)
            return;
        m_w = picture.GetWidth();
        m_h = picture.GetHeight();
        m_pixels.resize(static_cast<std::size_t>(m_w * m_h));
        for (std::int64_t y = 0; y < m_h; ++y)
            picture.ReadRow(0, y, m_w, m_pixels.data() + y * m_w);
    }
    bool On() const { return m_on; }
    double Ms() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count();
    }
    void Restart() { m_start = std::chrono::steady_clock::now(); }
    template <class... Args>
    void Line(const char* format, Args... args) const
    {
        if (!m_on)
            return;
        std::printf("  %8.1f ", Ms());
        std::printf(format, args...);
        std::printf("\n");
        std::fflush(stdout);
    }
    // Where the grab's pixel (0, 0) lies on the map; false when a probe from its middle is found
    // nowhere (the map is not under it).
    bool Locate(const CScreenBitmap& grab, std::int64_t& mx, std::int64_t& my) const
    {
        constexpr std::int64_t kProbe = 32;
        const std::int64_t gx = grab.GetWidth() / 2, gy = grab.GetHeight() / 2;
        const auto at = [&grab](std::int64_t x, std::int64_t y) {
            return reinterpret_cast<const std::uint32_t*>(grab.GetBits() + y * grab.GetStride())[x] & 0xFFFFFF;
        };
        for (std::int64_t py = 0; py + kProbe <= m_h; ++py)
            for (std::int64_t px = 0; px + kProbe <= m_w; ++px) {
                bool same = true;
                for (std::int64_t y = 0; y < kProbe && same; ++y)
                    for (std::int64_t x = 0; x < kProbe && same; ++x)
                        same = m_pixels[static_cast<std::size_t>((py + y) * m_w + px + x)] == at(gx + x, gy + y);
                if (same) {
                    mx = px - gx;
                    my = py - gy;
                    return true;
                }
            }
        return false;
    }
    std::string Where(const CScreenBitmap* grab) const
    {
        std::int64_t x = 0, y = 0;
        if (!grab)
            return "no grab";
        if (!Locate(*grab, x, y))
            return "map not found";
        return std::to_string(x) + "," + std::to_string(y);
    }

private:
    bool m_on;
    std::int64_t m_w = 0, m_h = 0;
    std::vector<std::uint32_t> m_pixels;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

class CTracedScreen : public IScreen {
public:
    CTracedScreen(IScreen& inner, const CTrace& trace) : m_inner(inner), m_trace(trace) {}
    ScreenSize GetScreenSize() const override { return m_inner.GetScreenSize(); }
    std::unique_ptr<CScreenBitmap> Grab(const CRect& rc) override
    {
        const double t0 = m_trace.Ms();
        auto grab = m_inner.Grab(rc);
        std::uint64_t hash = 1469598103934665603ull;
        if (grab)
            for (std::int64_t y = 0; y < grab->GetHeight(); y += 7)
                for (std::int64_t x = 0; x < grab->GetWidth(); x += 5) {
                    hash ^= reinterpret_cast<const std::uint32_t*>(grab->GetBits() + y * grab->GetStride())[x];
                    hash *= 1099511628211ull;
                }
        if (hash != m_lastHash) {
            m_lastHash = hash;
            m_trace.Line("grab (waited %.1f ms) shows map at %s", m_trace.Ms() - t0, m_trace.Where(grab.get()).c_str());
        }
        if (grab) {
            m_last = CScreenBitmap::Allocate(grab->GetWidth(), grab->GetHeight());
            for (std::int64_t y = 0; m_last && y < grab->GetHeight(); ++y)
                std::memcpy(m_last->GetRow(y), grab->GetBits() + y * grab->GetStride(),
                            static_cast<std::size_t>(grab->GetWidth()) * 4);
        } else {
            m_last.reset();
        }
        return grab;
    }
    const CScreenBitmap* Last() const { return m_last.get(); }

private:
    IScreen& m_inner;
    const CTrace& m_trace;
    std::uint64_t m_lastHash = 0;
    std::unique_ptr<CScreenBitmap> m_last;
};

class CTracedPointer : public IPointer {
public:
    CTracedPointer(IPointer& inner, const CTrace& trace, IScreen* witness)
        : m_inner(inner), m_trace(trace), m_witness(witness)
    {}
    void MoveTo(int x, int y) override
    {
        if (m_witness && (x != 0 || y != 0))
            m_trace.Line("before the move the witness shows the map at %s",
                         m_trace.Where(m_witness->Grab(kRegion).get()).c_str());
        m_inner.MoveTo(x, y);
        m_trace.Line("move %d,%d", x, y);
    }
    void LeftButtonDown() override
    {
        m_inner.LeftButtonDown();
        m_trace.Line("press");
    }
    void LeftButtonUp() override
    {
        m_inner.LeftButtonUp();
        m_trace.Line("release");
    }
    void ShowPointer(bool b) override { m_inner.ShowPointer(b); }
    void Flush() override { m_inner.Flush(); }
    void SetPressPause(std::chrono::milliseconds p) override { m_inner.SetPressPause(p); }
    void SetMovePause(bool b) override { m_inner.SetMovePause(b); }
    void SetReleaseHold(std::chrono::milliseconds h) override { m_inner.SetReleaseHold(h); }

private:
    IPointer& m_inner;
    const CTrace& m_trace;
    IScreen* m_witness;
};

const char* CheckName(SeamCheck check)
{
    switch (check) {
    case SeamCheck::First:
        return "first";
    case SeamCheck::Verified:
        return "verified";
    case SeamCheck::Corrected:
        return "corrected";
    case SeamCheck::Unverified:
        return "unverified";
    case SeamCheck::Failed:
        return "failed";
    }
    return "?";
}

// Drags the map's top-left corner into the region's, once imv shows the map at rest (a window that
// goes full screen, or is placed anew, shows it elsewhere first).
bool ToCorner(IScreen& screen, IPointer& pointer, const IMapPicture& picture, const desktoptest::Imv& imv)
{
    const ScreenSize size = screen.GetScreenSize();
    std::int64_t ox = 0, oy = 0, lastX = -1, lastY = -1;
    auto steady = std::chrono::steady_clock::now();
    const bool bAtRest = desktoptest::WaitFor(
        [&] {
            if (!imv.Locate(screen, picture, size, ox, oy))
                return false;
            if (ox != lastX || oy != lastY) {
                lastX = ox;
                lastY = oy;
                steady = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - steady > std::chrono::seconds(1);
        },
        std::chrono::seconds(20));
    if (!bAtRest) {
        std::printf("imv does not show the map at rest\n");
        return false;
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Both ends on the screen, about its middle: the portal refuses a position outside it.
        const int dx = int(kRegion.left - ox), dy = int(kRegion.top - oy);
        const int x0 = size.cx / 2 - dx / 2, y0 = size.cy / 2 - dy / 2;
        pointer.MoveTo(x0, y0);
        pointer.LeftButtonDown();
        pointer.MoveTo(x0 + dx, y0 + dy);
        pointer.LeftButtonUp();
        pointer.MoveTo(0, 0);
        pointer.Flush();
        if (desktoptest::WaitFor([&] { return desktoptest::Shows(screen, kRegion, picture, 0, 0); },
                                 std::chrono::seconds(3)))
            return true;
        // A loaded desktop may show the drag late: a drag made again before then would move the
        // map twice. Again only once the map has kept its place a while longer.
        const std::int64_t beforeX = ox, beforeY = oy;
        if (desktoptest::WaitFor(
                [&] {
                    return desktoptest::Shows(screen, kRegion, picture, 0, 0) ||
                           (imv.Locate(screen, picture, size, ox, oy) && (ox != beforeX || oy != beforeY));
                },
                std::chrono::seconds(10)) &&
            desktoptest::Shows(screen, kRegion, picture, 0, 0))
            return true;
        // A drag the desktop lost: again from where the map stands now.
        if (!imv.Locate(screen, picture, size, ox, oy))
            return false;
        std::printf("a drag was lost; the map stands at %lld,%lld\n", static_cast<long long>(ox),
                    static_cast<long long>(oy));
    }
    return false;
}

// How imv is started on the desktop.
struct ImvStart {
    std::vector<std::string> options;
    std::string program = "imv-wayland";
};

bool RunMode(const char* desktop, const Mode& mode, const IMapPicture& picture, const ImvStart& imvStart,
             IScreen& plainScreen, IPointer& plainPointer)
{
    const CTrace trace(picture);
    CTracedScreen tracedScreen(plainScreen, trace);
    CTracedPointer tracedPointer(plainPointer, trace, g_witness);
    IScreen& screen = trace.On() ? static_cast<IScreen&>(tracedScreen) : plainScreen;
    IPointer& pointer = trace.On() ? static_cast<IPointer&>(tracedPointer) : plainPointer;
    // A new imv for each mode, the map in the middle of the screen as it starts. Now and then imv
    // on GNOME comes up where no drag moves its map (centred for a smaller window than it got): a
    // new one then.
    std::unique_ptr<desktoptest::Imv> imv;
    CQtMainWindowTimer timer;
    QEventLoop loop;
    CEndOfCapture mainWindow(loop);
    CSteadyClock clock;
    CTilmakAppCore app;
    app.BPP = 24;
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
    bool bAtCorner = false;
    for (int start = 0; start < 3 && !bAtCorner; ++start) {
        imv.reset();
        imv = std::make_unique<desktoptest::Imv>(picture, imvStart.options, imvStart.program);
        bAtCorner = ToCorner(screen, pointer, picture, *imv);
    }
    if (!doc.PrepareMosaic(&state) || state != MosaicState::Ready || !bAtCorner) {
        const std::string shot = desktoptest::TempPath(std::string("no-corner-") + desktop + ".png");
        desktoptest::SaveScreen(screen, shot);
        std::printf("%-6s %-9s the map could not be brought to the region's corner; the screen is in %s\n", desktop,
                    mode.name, shot.c_str());
        return false;
    }

    const_cast<CTrace&>(trace).Restart();
    if (trace.On())
        doc.onCaptureProgress = [&](CaptureEvent event) {
            if (event != CaptureEvent::Tile || doc.GetReport().IsEmpty())
                return;
            const TileRecord& r = doc.GetReport().GetTiles().back();
            trace.Line("TILE at %d,%d %s offset %d,%d redrags %d%s; the grab shows the map at %s", r.x, r.y,
                       CheckName(r.check), r.offsetX, r.offsetY, r.redrags, r.unsettled ? " unsettled" : "",
                       trace.Where(tracedScreen.Last()).c_str());
        };
    const auto start = std::chrono::steady_clock::now();
    QTimer::singleShot(0, [&] { app.PreTranslateMessage(TilmakMessage::HotKey(AUTOSTART)); });
    bool bTimedOut = false;
    QTimer::singleShot(300000, [&] {
        bTimedOut = true;
        loop.quit();
    });
    loop.exec();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::int64_t wrong = 0;
    for (std::int64_t y = 0; y < kMapH; ++y)
        for (std::int64_t x = 0; x < kMapW; ++x)
            wrong += PackColor(doc.GetImage().GetPixelColor(x, kMapH - 1 - y)) != picture.GetPixel(x, y);
    const int tiles = static_cast<int>(doc.GetReport().GetTiles().size());
    std::printf("%-6s %-9s tiles %3d  %7.2f s  %6.2f tiles/s  wrong pixels %lld%s\n", desktop, mode.name, tiles,
                seconds, tiles / seconds, static_cast<long long>(wrong), bTimedOut ? "  TIMED OUT" : "");
    std::printf("                 %s\n", doc.GetReport().Summary(kMapW, kMapH).c_str());
    std::fflush(stdout);
    return !bTimedOut;
}

// Runs the chosen modes with the desktop's screen and pointer.
bool RunModes(const char* desktop, const std::vector<const char*>& names, const IMapPicture& picture,
              const ImvStart& imv, IScreen& screen, IPointer& pointer)
{
    bool ok = true;
    for (const Mode& mode : kModes) {
        bool chosen = names.empty();
        for (const char* name : names)
            chosen = chosen || std::strcmp(name, mode.name) == 0;
        if (chosen)
            ok = RunMode(desktop, mode, picture, imv, screen, pointer) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    const std::string desktop = argc > 1 ? argv[1] : "";
    const std::vector<const char*> names(argv + std::min(argc, 2), argv + argc);
    const CPatternMapPicture picture(kMapW, kMapH, desktoptest::MapColours(), 5, 16);

    if (desktop == "x11") {
        X11Diagnosis diag;
        auto connection = CX11Connection::Open(true, &diag);
        if (!connection) {
            std::fprintf(stderr, "bench_wlcapture: no X server: %s\n", GetX11ProblemText(diag).c_str());
            return 1;
        }
        CX11Screen screen(connection);
        CX11Pointer pointer(connection);
        // Full screen, under the window manager.
        return RunModes("X11", names, picture, ImvStart{{"-f"}, "imv-x11"}, screen, pointer) ? 0 : 1;
    }
    if (desktop == "sway") {
        std::string error;
        auto connection = CWaylandConnection::Open(&error);
        if (!connection) {
            std::fprintf(stderr, "bench_wlcapture: no wlroots compositor: %s\n", error.c_str());
            return 1;
        }
        CWlrScreen screen(connection);
        CWlrPointer pointer(connection);
        return RunModes("sway", names, picture, ImvStart{}, screen, pointer) ? 0 : 1;
    }
    if (desktop == "gnome") {
        CMutterControl hands;
        if (!hands.IsReady()) {
            std::fprintf(stderr, "bench_wlcapture: mutter's own screen cast does not run\n");
            return 1;
        }
        CPortalServices services;
        std::string text;
        std::string unanswered;
        std::thread user([&] { unanswered = hands.AnswerPortalDialog(DialogAnswer::Share); });
        const bool bStarted = services.Start("", 60000, &text);
        user.join();
        if (!bStarted) {
            std::fprintf(stderr, "bench_wlcapture: the portal did not start: %s %s\n", text.c_str(),
                         unanswered.c_str());
            return 1;
        }
        if (std::getenv("TILMAK_BENCH_TRACE"))
            g_witness = &hands.GetScreen();
        if (std::getenv("TILMAK_BENCH_TRACE"))
            std::printf("the portal's stream is node %u\n", services.session->GetStream().node);
        return RunModes("GNOME", names, picture, ImvStart{{"-f"}}, *services.screen, *services.pointer) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: bench_wlcapture x11|sway|gnome [modes...]\n");
    return 2;
}
