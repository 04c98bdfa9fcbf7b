// Whole captures of a web map whose tiles arrive late: Chromium shows a Leaflet map (the local
// page latemap/latemap.html) whose every tile appears a random while after the pan that asked for
// it. The region is the map's rectangle on the screen, the delay is 0 and the capture waits for
// the map to settle; the real automatic-start hotkey starts it, and XTest drags walk it. A blind
// capture at this delay pastes grey holes where tiles had not come yet, and Leaflet takes a drag's
// first move to pick the map up, so a drag made of one move does not move it at all. The mosaic
// must be the map, pixel for pixel.
//
// The first capture turns Leaflet's inertia off. With it on, as Leaflet ships, a quick drag glides
// on after the release by an amount that depends on the drag's speed, far beyond what the overlap
// check corrects; a release held still long enough shows Leaflet no speed, and the map stays where
// the drag put it. The capture of the gliding map must be exact all the same.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "capture/tilmakdoc.h"
#include "core/tilmakappcore.h"
#include "imaging/palettes.h"
#include "platform/clock.h"
#include "platform/qt/qtmainwindowtimer.h"
#include "platform/qt/qtsocketpump.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11hotkeys.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"

// The test helpers after the program's headers: Xlib's macros (None, ...) would clash with them.
#include "browsertesting.h"
#include "endofcapture.h"
#include "x11testing.h"

namespace {

// Three tiles a row and three rows, with last steps shorter than a whole one.
constexpr int kMapW = 3000, kMapH = 2000;

std::string PageTitle()
{
    const unsigned long id = x11test::FindWindow("^latemap");
    return id ? x11test::Output({"xdotool", "getwindowname", std::to_string(id)}) : std::string("(no page)");
}

std::string PageUrl(const std::string& query)
{
    return std::string("file://") + TILMAK_LATEMAP_PAGE + "?" + query;
}

// The standard 8-bit palette's colours: a map drawn in them is captured exactly at 8 bits.
std::vector<std::uint32_t> Palette8()
{
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < StandardPaletteSize(8); ++i) {
        const RGBQUAD c = StandardPalette(8)[i];
        colours.push_back(std::uint32_t(c.rgbRed) << 16 | std::uint32_t(c.rgbGreen) << 8 | c.rgbBlue);
    }
    return colours;
}

// The page's map found on the screen and showing its top-left corner; empty (with a failure
// added) otherwise.
std::optional<CRect> FindPageMap(IScreen& screen, const IMapPicture& picture, const x11test::Chromium& chromium)
{
    std::optional<CRect> found;
    if (!x11test::WaitFor([&] { return (found = x11test::FindLateMap(screen)).has_value(); },
                          std::chrono::seconds(60))) {
        ADD_FAILURE() << "chromium does not show the page; running: " << chromium.IsRunning();
        return std::nullopt;
    }
    if (!x11test::WaitFor([&] { return x11test::ShowsPicture(screen, *found, picture, 0, 0); },
                          std::chrono::seconds(30))) {
        ADD_FAILURE() << "the page does not show its map's top-left corner: " << PageTitle();
        return std::nullopt;
    }
    return found;
}

// What a whole automatic capture at delay 0 with settling came to.
struct Outcome {
    bool timedOut = false;
    bool complete = false;
    int failed = 0;
    int unsettled = 0;
    std::int64_t wrong = 0; // mosaic pixels that are not the map's
    int firstX = -1, firstY = -1;
    std::string summary; // the report's words
    std::string tiles;   // each tile: where, its check, drags made again
    std::string stoodAt; // where the walk stood when the capture ended
};

// Captures the region through the program's own chain (the real automatic-start hotkey, XTest
// drags, X11 grabs) and compares the mosaic with the picture.
Outcome CaptureAtDelayZero(CX11Screen& screen, CX11Pointer& pointer, const CRect& region, const IMapPicture& picture,
                           int bpp)
{
    Outcome out;
    X11Diagnosis diag;
    auto hotkeys = CX11HotKeyService::Create(&diag);
    if (!hotkeys) {
        ADD_FAILURE() << GetX11ProblemText(diag);
        out.timedOut = true;
        return out;
    }
    CQtSocketPump pump(*hotkeys);
    CQtMainWindowTimer timer;
    QEventLoop loop;
    CEndOfCapture mainWindow(loop);
    CSteadyClock clock;

    CTilmakAppCore app;
    app.BPP = bpp;
    app.delay = 0.0f;
    app.settle = true;
    app.GetHotKey(AUTOSTART) = CHotKey(AUTOSTART, 0, 0x78, "自动截屏+拖曳 开启");
    app.GetHotKey(AUTOSTOP) = CHotKey(AUTOSTOP, 0, 0x79, "自动截屏+拖曳 关闭");
    app.SetHotKeyService(hotkeys.get());
    app.SetMainWindowTimer(&timer);
    timer.SetHandler([&](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });

    CTilmakDoc doc;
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
    EXPECT_TRUE(doc.PrepareMosaic(&state));
    EXPECT_EQ(state, MosaicState::Ready);
    for (HotKeyId id : {AUTOSTART, AUTOSTOP})
        EXPECT_NE(app.RegisterBinding(app.GetHotKey(id)), 0) << id;

    QTimer::singleShot(0, [] { x11test::Xdotool({"key", "F9"}); });
    QTimer::singleShot(90000, [&] {
        out.timedOut = true;
        loop.quit();
    });
    loop.exec();
    for (HotKeyId id : {AUTOSTART, AUTOSTOP})
        app.UnregisterBinding(app.GetHotKey(id));
    doc.StopAutoCapture(); // the mosaic holds every tile the report names
    const CaptureReport& report = doc.GetReport();
    out.summary = report.Summary(kMapW, kMapH);
    out.complete = doc.IsCaptureComplete();
    out.failed = report.Count(SeamCheck::Failed);
    out.unsettled = report.CountUnsettled();
    out.stoodAt = std::to_string(doc.GetPosX()) + "," + std::to_string(doc.GetPosY());
    std::vector<std::uint32_t> row(kMapW);
    for (std::int64_t y = 0; y < kMapH; ++y) {
        picture.ReadRow(0, y, kMapW, row.data());
        for (std::int64_t x = 0; x < kMapW; ++x)
            if (PackColor(doc.GetImage().GetPixelColor(x, kMapH - 1 - y)) != row[static_cast<std::size_t>(x)] &&
                out.wrong++ == 0) {
                out.firstX = static_cast<int>(x);
                out.firstY = static_cast<int>(y);
            }
    }
    for (const TileRecord& t : report.GetTiles())
        out.tiles += std::to_string(t.x) + "," + std::to_string(t.y) + " check " + std::to_string(int(t.check)) +
                     " redrags " + std::to_string(t.redrags) + "; ";
    std::printf("steps that found the map by the whole search %d, that brought it back from nowhere %d\n",
                report.CountFound(), report.CountRegained());
    std::printf("region %lld,%lld %lld x %lld, %d bits\n%s\nwrong pixels %lld of %lld\n",
                static_cast<long long>(region.left), static_cast<long long>(region.top),
                static_cast<long long>(region.Width()), static_cast<long long>(region.Height()), bpp,
                out.summary.c_str(), static_cast<long long>(out.wrong), static_cast<long long>(kMapW) * kMapH);
    return out;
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
    x11test::Chromium chromium(PageUrl("seed=13"), size.cx, size.cy);
    const x11test::CLateMapPicture picture(kMapW, kMapH);
    const std::optional<CRect> region = FindPageMap(screen, picture, chromium);
    ASSERT_TRUE(region);

    // The mosaic in memory keeps every colour of the page at 24 bits.
    const Outcome out = CaptureAtDelayZero(screen, pointer, *region, picture, 24);
    ASSERT_FALSE(out.timedOut) << "the capture did not finish; it stands at " << out.stoodAt
                               << "; the page: " << PageTitle() << "\n"
                               << out.summary;
    EXPECT_TRUE(out.complete);
    EXPECT_EQ(out.failed, 0) << out.summary;
    EXPECT_EQ(out.unsettled, 0) << out.summary;
    EXPECT_EQ(out.wrong, 0) << "first at " << out.firstX << "," << out.firstY << "\n"
                            << out.summary << "\n"
                            << out.tiles;
}

TEST(X11BrowserGlide, AReleaseHeldStillLeavesAGlidingMapWhereTheDragPutIt)
{
    // The gliding page as Leaflet ships it, dragged as the capture drags a web map (a first move
    // to pick the map up, each move followed by the press pause): a quick drag released at once
    // glides on (else the page would not glide, and the held drags below would prove nothing); a
    // drag whose release is held still stays exactly where it put the map, both ways.
    x11test::Openbox openbox;
    ASSERT_TRUE(openbox.IsRunning());
    X11Diagnosis diag;
    auto connection = CX11Connection::Open(true, &diag);
    ASSERT_TRUE(connection) << GetX11ProblemText(diag);
    CX11Screen screen(connection);
    CX11Pointer pointer(connection);
    pointer.SetPressPause(std::chrono::milliseconds(25));
    pointer.SetMovePause(true);
    const ScreenSize size = screen.GetScreenSize();
    const x11test::CLateMapPicture picture(kMapW, kMapH);
    x11test::Chromium chromium(PageUrl("inertia=1&late=150-700&size=1200x900&bounds=3000x2000&seed=5"), size.cx,
                               size.cy);
    const std::optional<CRect> found = FindPageMap(screen, picture, chromium);
    ASSERT_TRUE(found);
    const CRect map = *found;
    const unsigned long id = x11test::WaitForWindow("^latemap");
    ASSERT_NE(id, 0u);
    x11test::Client client;
    // Where the page says the map stands once a move after `moves` has ended and the map has kept
    // its place a while (a glide ends its move when it stops).
    const auto atRest = [&](int moves) {
        std::optional<x11test::PageState> last, seen;
        auto since = std::chrono::steady_clock::now();
        x11test::WaitFor(
            [&] {
                seen = x11test::ParsePageTitle(x11test::WindowTitle(client.d, id));
                if (seen && (!last || seen->x != last->x || seen->moves != last->moves)) {
                    last = seen;
                    since = std::chrono::steady_clock::now();
                }
                return last && last->moves > moves &&
                       std::chrono::steady_clock::now() - since > std::chrono::milliseconds(400);
            },
            std::chrono::seconds(10));
        return last;
    };
    // A drag that moves the map `step` pixels along x (to the right of the map for a positive one).
    const auto drag = [&](int step, std::chrono::milliseconds hold) {
        constexpr int kPickup = 12;
        const int margin = static_cast<int>(map.Width() / 10), y = static_cast<int>(map.top + map.Height() / 2);
        const int release = step > 0 ? static_cast<int>(map.left) + margin : static_cast<int>(map.right) - margin;
        const int dir = step > 0 ? -1 : 1;
        const int press = release - dir * (std::abs(step) + kPickup);
        pointer.SetReleaseHold(hold);
        pointer.MoveTo(press, y);
        pointer.LeftButtonDown();
        pointer.MoveTo(press + dir * kPickup, y);
        pointer.MoveTo(release, y);
        pointer.LeftButtonUp();
        pointer.MoveTo(0, 0);
        pointer.Flush();
    };

    std::optional<x11test::PageState> at = atRest(-1);
    ASSERT_TRUE(at);
    ASSERT_EQ(at->x, 0);
    // A fling, as a hand makes it: several quick moves, released at once. Leaflet misses a
    // drag now and then on a loaded desktop: a few tries.
    const auto fling = [&](int step) {
        const int y = static_cast<int>(map.top + map.Height() / 2), x0 = static_cast<int>(map.right) - 100;
        pointer.SetReleaseHold(std::chrono::milliseconds(0));
        pointer.SetMovePause(false);
        pointer.MoveTo(x0, y);
        pointer.LeftButtonDown();
        for (int i = 1; i <= 8; ++i) {
            pointer.MoveTo(x0 - step * i / 8, y);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pointer.LeftButtonUp();
        pointer.MoveTo(0, 0);
        pointer.Flush();
        pointer.SetMovePause(true);
    };
    std::optional<x11test::PageState> flung;
    for (int i = 0; i < 3 && (!flung || flung->x <= 600); ++i) {
        fling(600);
        flung = atRest(at->moves);
        ASSERT_TRUE(flung) << "the page says nothing of the drag: " << PageTitle();
        at = flung;
    }
    ASSERT_GT(flung->x, 600) << "quick drags released at once did not glide";

    // Back to the corner in steps a region can hold, then there and back again: with the release
    // held, each drag moves the map by exactly its length, or (missed) not at all.
    at = flung;
    std::vector<int> steps;
    for (std::int64_t x = flung->x; x > 0; x -= std::min<std::int64_t>(x, 960))
        steps.push_back(-static_cast<int>(std::min<std::int64_t>(x, 960)));
    steps.push_back(960);
    steps.push_back(-960);
    for (const int step : steps) {
        SCOPED_TRACE(testing::Message() << "a held drag of " << step << " from " << at->x);
        const std::int64_t from = at->x, expect = from + step;
        // Leaflet misses a drag now and then on a loaded desktop (the map stays put): made again,
        // as a capture does. Anywhere else than the drag's end is a fault.
        for (int tries = 0; tries < 3 && at->x == from; ++tries) {
            drag(step, kStillReleaseHold);
            at = atRest(at->moves);
            ASSERT_TRUE(at) << "the page says nothing of the drag: " << PageTitle();
        }
        EXPECT_EQ(at->x, expect);
        EXPECT_EQ(at->y, 0);
        EXPECT_TRUE(x11test::WaitFor([&] { return x11test::ShowsPicture(screen, map, picture, at->x, at->y); },
                                     std::chrono::seconds(10)))
            << "the screen does not show the map where the page says it stands";
    }
}

TEST(X11BrowserGlide, AGlidingWebMapIsCapturedExactlyAtDelayZero)
{
    // The gliding map as a user meets it: Leaflet's inertia on as it ships, tiles 150-700 ms late,
    // a 3,000 x 2,000 map that ends there, seen through a 1,200 x 900 region, Chromium under
    // openbox, captured at delay 0 in 8 bits (the map drawn in the 8-bit palette's colours, so
    // that the mosaic can equal it).
    x11test::Openbox openbox;
    ASSERT_TRUE(openbox.IsRunning());
    X11Diagnosis diag;
    auto connection = CX11Connection::Open(true, &diag);
    ASSERT_TRUE(connection) << GetX11ProblemText(diag);
    CX11Screen screen(connection);
    CX11Pointer pointer(connection);
    const ScreenSize size = screen.GetScreenSize();
    const x11test::CLateMapPicture picture(kMapW, kMapH, Palette8());
    x11test::Chromium chromium(
        PageUrl("inertia=1&late=150-700&size=1200x900&bounds=3000x2000&seed=13&" + picture.ColoursQuery()), size.cx,
        size.cy);
    const std::optional<CRect> region = FindPageMap(screen, picture, chromium);
    ASSERT_TRUE(region);
    ASSERT_EQ(region->Width(), 1200);
    ASSERT_EQ(region->Height(), 900);

    const Outcome out = CaptureAtDelayZero(screen, pointer, *region, picture, 8);
    ASSERT_FALSE(out.timedOut) << "the capture did not finish; it stands at " << out.stoodAt
                               << "; the page: " << PageTitle() << "\n"
                               << out.summary;
    EXPECT_TRUE(out.complete) << out.summary;
    EXPECT_EQ(out.failed, 0) << out.summary;
    EXPECT_EQ(out.unsettled, 0) << out.summary;
    EXPECT_EQ(out.wrong, 0) << "first at " << out.firstX << "," << out.firstY << "\n"
                            << out.summary << "\n"
                            << out.tiles;
}
