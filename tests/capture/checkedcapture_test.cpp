// Whole automatic captures from a map program that misbehaves, waiting for the map to settle with
// the delay at 0: drags that go astray along or across their direction, missed drags, a map that
// ends before the typed totals, a featureless stretch, tiles that load a while after each drag and
// a popup over one grab. Each mosaic is the map wherever the map can be seen, and the report says
// what happened, tile by tile.
#include <gtest/gtest.h>

#include <functional>

#include "simcapturerig.h"

namespace {

constexpr int kW = 2000, kH = 1500;
const CRect kWindow(60, 40, 860, 640); // margins 80 and 60, steps 640 and 480

struct Expect {
    int corrected = 0;
    std::vector<std::pair<int, int>> offsets; // of the corrected tiles, in order
    int unverified = 0;
    int redrags = 0;
    int mapRight = -1;
    int mapBottom = -1;
};

struct FaultCase {
    const char* name;
    std::function<std::unique_ptr<IMapPicture>()> picture;
    std::function<void(CSimDesktop&)> faults;
    Expect expect;
    int visibleW = kW, visibleH = kH; // the part of the mosaic the map really has
    const char* summary = nullptr;    // what the user is told at the end
};

std::unique_ptr<IMapPicture> Map(int w = kW, int h = kH)
{
    return std::make_unique<CPatternMapPicture>(w, h, MapColours(8), 13);
}

// The fourth drag is the first leftward one on the second row, from x 1200 to 640 at y 480.
std::function<void(CSimDesktop&)> FourthDrag(CSimDesktop::DragFault f)
{
    return [f](CSimDesktop& d) { d.SetDragFault(3, f); };
}

FaultCase Astray(const char* name, CSimDesktop::DragFault f, int ox, int oy, const char* summary = nullptr)
{
    Expect e;
    e.corrected = 1;
    e.offsets = {{ox, oy}};
    return FaultCase{name, [] { return Map(); }, FourthDrag(f), e, kW, kH, summary};
}

std::vector<FaultCase> Cases()
{
    std::vector<FaultCase> cases = {
        Astray("1 too far along", {1, false}, -1, 0),
        Astray("5 too far along", {5, false}, -5, 0,
               "共 9 幅：已核对 7，已校正 1，未核对 0，未稳定 0，失败 0。\n校正的幅与偏移：第 5 幅（-5, 0）。"),
        Astray("50 too far along", {50, false}, -50, 0),
        Astray("1 short", {-1, false}, 1, 0),
        Astray("50 short", {-50, false}, 50, 0),
        Astray("5 across, down", {0, false, 0, 5}, 0, 5),
        Astray("50 across, up", {0, false, 0, -50}, 0, -50),
        Astray("5 along and 1 across", {0, false, -5, 1}, -5, 1),
        {"two missed drags, one missed twice", [] { return Map(); },
         [](CSimDesktop& d) {
             d.SetDragFault(0, {0, true});
             d.SetDragFault(4, {0, true});
             d.SetDragFault(5, {0, true});
         },
         Expect{0, {}, 0, 3}},
        // Each end takes three missed drags pressed with the safe pause; the first end also the two
        // quicker presses before them.
        {"a map that ends before the typed totals", [] { return Map(1900, 1400); }, [](CSimDesktop&) {},
         Expect{2, {{-100, 0}, {0, -100}}, 0, 8, 1900, 1400}, 1900, 1400},
        {"a featureless stretch over a seam",
         [] {
             static std::unique_ptr<IMapPicture> inner;
             inner = Map();
             return std::make_unique<CFlatPatchPicture>(inner.get(), 560, 0, 900, 700, PackColor(MapColours(8)[40]));
         },
         [](CSimDesktop&) {}, Expect{0, {}, 1}},
        {"tiles that load 200 to 800 ms after each drag", [] { return Map(); },
         [](CSimDesktop& d) {
             d.SetTileLoading({128, 200, 800, 0x00E8E8E8});
         },
         Expect{}},
        {"a popup over one grab", [] { return Map(); },
         [](CSimDesktop& d) { d.SetPopup(14, CRect(100, 100, 400, 200), 0x00FFFFE0); }, Expect{}},
        // The capture starts with a quick press and doubles the pause after each missed drag.
        {"a map program that misses drags pressed quicker than 30 ms", [] { return Map(); },
         [](CSimDesktop& d) { d.SetLeastPressPause(std::chrono::milliseconds(30)); }, Expect{0, {}, 0, 2}},
        // A web map: the first drag, made of one move, is lost twice; made again with a short
        // first move it falls short by that move, which every later drag adds.
        {"a map that picks itself up on a drag's first move", [] { return Map(); },
         [](CSimDesktop& d) { d.SetPickUpOnFirstMove(3); }, Expect{1, {{-12, 0}}, 0, 2}},
        // A loaded desktop: the screen shows each drag a while after it was made, one drag more
        // than a second later, or the first drag before the map has shown how soon it answers. A
        // drag made again before the late one shows would move the map twice.
        {"drags that show 300 ms late, one of them 1.1 s", [] { return Map(); },
         [](CSimDesktop& d) {
             d.SetDragFaultForAll({.lateMs = 300});
             d.SetDragFault(4, {.lateMs = 1100});
         },
         Expect{}},
        {"the first drag shows 2 s late", [] { return Map(); },
         [](CSimDesktop& d) { d.SetDragFault(0, {.lateMs = 2000}); }, Expect{}},
        // ... and one whose every drag lags 3 pixels, learned along each axis from two steps in a row.
        {"a map that lags 3 pixels behind every drag", [] { return Map(); },
         [](CSimDesktop& d) {
             d.SetDragFaultForAll({-3, false});
         },
         Expect{4, {{-3, 0}, {-3, 0}, {0, -3}, {0, -3}}}},
    };
    return cases;
}

TEST(CheckedCapture, EachFaultEndsInTheMapAndAReportOfIt)
{
    for (const FaultCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CaptureRig rig(c.picture(), kWindow, 8);
        rig.SettleOn();
        rig.doc.SetMapTotal(MapAxis::Width, kW);
        rig.doc.SetMapTotal(MapAxis::Height, kH);
        ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
        c.faults(*rig.desktop);
        rig.AutoCapture();
        EXPECT_TRUE(rig.doc.IsCaptureComplete());
        EXPECT_EQ(rig.timer.GetPendingCount(), 0);

        std::int64_t wrong = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < c.visibleH; ++y)
            for (int x = 0; x < c.visibleW; ++x)
                if (MosaicPixel(rig.doc.GetImage(), x, y) != rig.picture->GetPixel(x, y) && wrong++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;

        const CaptureReport& report = rig.doc.GetReport();
        EXPECT_EQ(report.Count(SeamCheck::Corrected), c.expect.corrected);
        std::vector<std::pair<int, int>> offsets;
        for (const TileRecord& t : report.GetTiles())
            if (t.check == SeamCheck::Corrected)
                offsets.emplace_back(t.offsetX, t.offsetY);
        EXPECT_EQ(offsets, c.expect.offsets);
        EXPECT_EQ(report.Count(SeamCheck::Unverified), c.expect.unverified);
        EXPECT_EQ(report.Count(SeamCheck::Failed), 0);
        EXPECT_EQ(report.CountUnsettled(), 0);
        EXPECT_EQ(report.CountRedrags(), c.expect.redrags);
        EXPECT_EQ(report.GetMapRight(), c.expect.mapRight);
        EXPECT_EQ(report.GetMapBottom(), c.expect.mapBottom);
        EXPECT_EQ(report.Count(SeamCheck::First), 1);
        if (c.summary)
            EXPECT_EQ(report.Summary(kW, kH), c.summary);
        // Every tile is where the map was: inside the map, the first at its corner.
        ASSERT_FALSE(report.IsEmpty());
        EXPECT_EQ(report.GetTiles()[0].x, 0);
        EXPECT_EQ(report.GetTiles()[0].y, 0);
        for (const TileRecord& t : report.GetTiles()) {
            EXPECT_GE(t.x, 0);
            EXPECT_GE(t.y, 0);
            EXPECT_LE(t.x + t.width, c.visibleW);
            EXPECT_LE(t.y + t.height, c.visibleH);
        }
    }
}

// A drag the map program missed holds the capture up until it is decided: before the map has
// answered any drag, for a few seconds (a slow map gets its time); once it has answered at once,
// for a few times its slowest answer only, so that a capture where the map program misses a drag
// now and then is not held up a second for each.
TEST(CheckedCapture, AMissedDragIsDecidedSoonerOnceTheMapHasAnsweredDrags)
{
    const auto captureTime = [](int missedDrag) -> std::uint64_t {
        CaptureRig rig(Map(), kWindow, 8);
        rig.SettleOn();
        rig.doc.SetMapTotal(MapAxis::Width, kW);
        rig.doc.SetMapTotal(MapAxis::Height, kH);
        EXPECT_EQ(rig.OpenStartPage(), MosaicState::Ready);
        if (missedDrag >= 0)
            rig.desktop->SetDragFault(missedDrag, {0, true});
        const std::uint64_t start = rig.timer.GetNow();
        rig.AutoCapture();
        EXPECT_TRUE(rig.doc.IsCaptureComplete());
        EXPECT_EQ(rig.doc.GetReport().CountRedrags(), missedDrag >= 0 ? 1 : 0);
        EXPECT_EQ(rig.doc.GetReport().Count(SeamCheck::Verified), 8);
        return rig.timer.GetNow() - start;
    };
    const std::uint64_t clean = captureTime(-1);
    const std::uint64_t first = captureTime(0) - clean;
    const std::uint64_t later = captureTime(4) - clean;
    EXPECT_GE(first, kMissedDragFirstMs);
    EXPECT_GE(later, kMissedDragLeastMs);
    EXPECT_LT(later, kSettleLongQuietMs / 2);
}

// Holding each release still costs every drag its length, so the capture does it only once the map
// has glided on after a drag: a map that never glides is dragged as quickly as ever, and one that
// glides does so once.
TEST(CheckedCapture, ReleasesAreHeldStillOnceTheMapHasGlided)
{
    for (const bool glides : {false, true}) {
        SCOPED_TRACE(glides ? "a map that glides" : "a map that does not glide");
        CaptureRig rig(Map(), kWindow, 8);
        rig.SettleOn();
        rig.SetMapSize(kW, kH);
        ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
        if (glides)
            rig.desktop->SetGlide(GlideLaw{});
        rig.AutoCapture();
        EXPECT_EQ(rig.desktop->GetGlideCount(), glides ? 1 : 0);
        EXPECT_EQ(rig.desktop->GetReleaseHold(), glides ? kStillReleaseHold : std::chrono::milliseconds(0));
        if (!glides)
            EXPECT_EQ(rig.doc.GetReport().Count(SeamCheck::Verified), 8);
    }
}

// A drag that shows later than any wait for it (the map answered the drags before it at once) is
// taken as missed and made again, and the map moves twice. Whatever the mosaic then holds, a
// capture whose mosaic is not the map is never reported as checked.
TEST(CheckedCapture, AMosaicThatIsNotTheMapIsNeverReportedAsChecked)
{
    for (const bool clamp : {true, false}) {
        for (const int late : {0, 1, 3, 4, 5, 6}) {
            SCOPED_TRACE(std::string(clamp ? "a map that stops at its edges" : "a map that does not stop") + ", drag " +
                         std::to_string(late) + " shows 5 s late");
            CaptureRig rig(Map(), kWindow, 8);
            rig.SettleOn();
            rig.desktop->SetClamping(clamp);
            rig.doc.SetMapTotal(MapAxis::Width, kW);
            rig.doc.SetMapTotal(MapAxis::Height, kH);
            ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
            rig.desktop->SetDragFault(late, {.lateMs = 5000});
            rig.AutoCapture();
            std::int64_t wrong = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    wrong += MosaicPixel(rig.doc.GetImage(), x, y) != rig.picture->GetPixel(x, y);
            const CaptureReport& report = rig.doc.GetReport();
            EXPECT_TRUE(wrong == 0 || !report.IsClean())
                << wrong << " wrong pixels reported as checked: " << report.Summary(kW, kH);
            // Nor with only drags made again, which reads as mended: the user is told that the
            // tiles after a doubtful seam may be off, that the map ended early, or of a failed tile.
            const std::string said = report.Summary(kW, kH);
            const bool bWarned = said.find("从这些幅起，后面的部分可能整体错位") != std::string::npos ||
                                 said.find("处到头") != std::string::npos || report.Count(SeamCheck::Failed) > 0;
            EXPECT_TRUE(wrong == 0 || bWarned) << wrong << " wrong pixels: " << said;
        }
    }
}

// Tiles go into the mosaic on a thread of their own while the capture drags on. Whoever reads the
// mosaic (the view, a save, the user stopping the capture) finds every tile the report names in it,
// and nothing beyond them.
// The summary names the doubtful and the corrected tiles; a featureless map's many doubtful seams
// are named up to ten, then counted.
TEST(CheckedCapture, TheSummaryNamesTenTilesAndCountsTheRest)
{
    struct Case {
        int unverified;
        int corrected;
        const char* said;
    };
    const Case cases[] = {
        {1, 0, "未能核对与前一幅的拼接：第 2 幅。"},
        {10, 0, "第 2 幅、第 3 幅、第 4 幅、第 5 幅、第 6 幅、第 7 幅、第 8 幅、第 9 幅、第 10 幅、第 11 幅。"},
        {13, 0, "第 10 幅、第 11 幅及另外 3 幅。从这些幅起"},
        {0, 12, "第 11 幅（+1, -2）及另外 2 幅。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        CaptureReport report;
        TileRecord first;
        first.check = SeamCheck::First;
        report.Add(first);
        for (int i = 0; i < c.unverified + c.corrected; ++i) {
            TileRecord t;
            t.check = i < c.unverified ? SeamCheck::Unverified : SeamCheck::Corrected;
            t.offsetX = 1;
            t.offsetY = -2;
            report.Add(t);
        }
        const std::string summary = report.Summary(kW, kH);
        EXPECT_NE(summary.find(c.said), std::string::npos) << summary;
        EXPECT_EQ(summary.find("第 12 幅"), std::string::npos) << summary;
    }
}

TEST(CheckedCapture, TheMosaicHoldsEveryReportedTileWhenReadOrStopped)
{
    CaptureRig rig(Map(), kWindow, 8);
    rig.SettleOn();
    rig.doc.SetMapTotal(MapAxis::Width, kW);
    rig.doc.SetMapTotal(MapAxis::Height, kH);
    ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
    const auto centreIsMap = [&](const TileRecord& t) {
        const CxImage& mosaic = rig.doc.GetImage();
        std::int64_t wrong = 0;
        for (int y = t.y + t.height / 4; y < t.y + t.height * 3 / 4; ++y)
            for (int x = t.x + t.width / 4; x < t.x + t.width * 3 / 4; ++x)
                wrong += MosaicPixel(mosaic, x, y) != rig.picture->GetPixel(x, y);
        return wrong == 0;
    };

    constexpr std::size_t kStopAfter = 5;
    rig.desktop->SetOffset(0, 0);
    rig.Hotkey(AUTOSTART);
    std::size_t seen = 0;
    while (rig.timer.FireNext()) {
        const std::vector<TileRecord>& tiles = rig.doc.GetReport().GetTiles();
        if (tiles.size() == seen)
            continue;
        seen = tiles.size();
        EXPECT_TRUE(centreIsMap(tiles.back())) << "tile " << seen << " read back while the capture runs";
        if (seen == kStopAfter)
            rig.Hotkey(AUTOSTOP);
    }
    const std::vector<TileRecord>& tiles = rig.doc.GetReport().GetTiles();
    // The tick armed before the stop still grabs the tile the last drag led to.
    ASSERT_EQ(tiles.size(), kStopAfter + 1);
    for (const TileRecord& t : tiles)
        EXPECT_TRUE(centreIsMap(t)) << "tile at " << t.x << "," << t.y << " after the stop";
    std::int64_t beyond = 0;
    const CxImage& mosaic = rig.doc.GetImage();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool inTile = false;
            for (const TileRecord& t : tiles)
                inTile = inTile || (x >= t.x && x < t.x + t.width && y >= t.y && y < t.y + t.height);
            beyond += !inTile && MosaicPixel(mosaic, x, y) != 0;
        }
    EXPECT_EQ(beyond, 0);
}

// What the main window and the progress panel hear: the automatic capture's start before its first
// grab, each tile with k of N, its row and what its check found, the time taken and left, and the
// end; a stop, or the start page closing, while it runs.
TEST(CheckedCapture, ProgressIsReportedFromTheStartToTheEndOrTheStop)
{
    CaptureRig rig(Map(), kWindow, 8);
    rig.SettleOn();
    rig.doc.SetMapTotal(MapAxis::Width, kW);
    rig.doc.SetMapTotal(MapAxis::Height, kH);
    ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
    rig.desktop->SetDragFault(3, {5, false});
    std::vector<CaptureEvent> events;
    std::vector<CaptureProgress> seen;
    rig.doc.onCaptureProgress = [&](CaptureEvent e) {
        events.push_back(e);
        seen.push_back(rig.doc.GetProgress());
    };
    rig.AutoCapture();
    ASSERT_EQ(events.size(), 11u);
    EXPECT_EQ(events.front(), CaptureEvent::AutoStarted);
    EXPECT_EQ(events.back(), CaptureEvent::Ended);
    EXPECT_TRUE(seen.front().automatic);
    EXPECT_EQ(seen.front().tiles, 0);
    EXPECT_FALSE(seen.front().hasLast);
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        const CaptureProgress& p = seen[std::size_t(k)];
        EXPECT_EQ(events[std::size_t(k)], CaptureEvent::Tile);
        EXPECT_TRUE(p.automatic);
        EXPECT_EQ(p.tiles, k);
        EXPECT_EQ(p.planned, 9);
        EXPECT_EQ(p.row, (k - 1) / 3 + 1);
        EXPECT_EQ(p.rows, 3);
        EXPECT_TRUE(p.hasLast);
        EXPECT_EQ(p.lastCheck, k == 1 ? SeamCheck::First : k == 5 ? SeamCheck::Corrected : SeamCheck::Verified);
        EXPECT_EQ(p.lastOffsetX, k == 5 ? -5 : 0);
        // A pace once a tile after the first is in; nothing left after the last.
        EXPECT_EQ(p.remainingMs < 0, k == 1);
        if (k > 1)
            EXPECT_GT(p.elapsedMs, seen[std::size_t(k - 1)].elapsedMs);
    }
    EXPECT_EQ(seen[9].remainingMs, 0);
    EXPECT_FALSE(seen.back().automatic);
    EXPECT_FALSE(rig.doc.IsAutoCapturing());

    // Stopped by its hotkey, then started again and ended by the start page closing.
    ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
    events.clear();
    rig.desktop->SetOffset(0, 0);
    rig.Hotkey(AUTOSTART);
    while (rig.doc.GetReport().GetTiles().size() < 2 && rig.timer.FireNext()) {
    }
    rig.Hotkey(AUTOSTOP);
    EXPECT_EQ(events, (std::vector<CaptureEvent>{CaptureEvent::AutoStarted, CaptureEvent::Tile, CaptureEvent::Tile,
                                                 CaptureEvent::AutoStopped}));
    EXPECT_FALSE(rig.doc.IsAutoCapturing());
    rig.timer.RunUntilIdle(100);
    events.clear();
    rig.Hotkey(AUTOSTART);
    EXPECT_TRUE(rig.doc.IsAutoCapturing());
    rig.doc.EndCapture();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), CaptureEvent::AutoStarted);
    EXPECT_EQ(events.back(), CaptureEvent::AutoStopped);
    EXPECT_FALSE(rig.doc.IsAutoCapturing());
}

// The width measured with the direction hotkeys while the map program misbehaves: each drag adds
// what the map really moved, found by the overlap of the region before and after it; a drag the
// map program missed adds nothing; where nothing can be measured (a featureless map), the drags'
// planned lengths count. Drags made one after another without a pause are measured too, each
// from the start of the next.
TEST(CheckedCapture, MeasuredTotalsAreWhatTheMapReallyMoved)
{
    struct MeasureCase {
        const char* name;
        std::function<std::unique_ptr<IMapPicture>()> picture;
        std::function<void(CSimDesktop&)> faults;
        int total;
        bool measurable = true; // the total is where the map really stands
    };
    static std::unique_ptr<IMapPicture> inner;
    const auto wide = [] { return Map(4000, kH); };
    const auto featureless = [] {
        inner = Map(4000, kH);
        return std::make_unique<CFlatPatchPicture>(inner.get(), 0, 0, 4000, kH, PackColor(MapColours(8)[40]));
    };
    const auto none = [](CSimDesktop&) {};
    // Planned: the region's 800, then 640, 640, 80 and 80.
    const MeasureCase cases[] = {
        {"exact drags", wide, none, 2240},
        {"the first 5 too far", wide,
         [](CSimDesktop& d) {
             d.SetDragFault(0, {5, false});
         },
         2245},
        {"the second 50 short", wide,
         [](CSimDesktop& d) {
             d.SetDragFault(1, {-50, false});
         },
         2190},
        {"a tenth 1 short, 3 across", wide,
         [](CSimDesktop& d) {
             d.SetDragFault(2, {-1, false, 0, 3});
         },
         2239},
        {"the second lost", wide,
         [](CSimDesktop& d) {
             d.SetDragFault(1, {0, true});
         },
         1600},
        {"a map that ends at 2000", [] { return Map(2000, kH); }, none, 2000},
        // Held still before the release, a measuring drag gives a map that glides no speed.
        {"a map that glides as web maps do", wide, [](CSimDesktop& d) { d.SetGlide(GlideLaw{}); }, 2240},
        {"a featureless map, a drag 5 too far", featureless,
         [](CSimDesktop& d) {
             d.SetDragFault(0, {5, false});
         },
         2240, false},
    };
    for (bool pause : {true, false}) {
        for (const MeasureCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (pause ? ", a pause after each drag" : ", without pauses"));
            CaptureRig rig(c.picture(), kWindow, 8);
            rig.SettleOn();
            rig.doc.BeginMeasuring(MapAxis::Width);
            rig.desktop->SetOffset(0, 0);
            c.faults(*rig.desktop);
            for (int code : {CAPDIR_RIGHT, CAPDIR_RIGHT, CAPDIR_RIGHT10, CAPDIR_RIGHT10}) {
                rig.Hotkey(code);
                if (pause)
                    rig.timer.RunUntilIdle(1000);
            }
            // The last drag is measured once the map has settled.
            rig.timer.RunUntilIdle(1000);
            EXPECT_EQ(rig.doc.GetMapWidth(), c.total);
            if (c.measurable)
                EXPECT_EQ(rig.doc.GetMapWidth(), rig.desktop->GetOffsetX() + kWindow.Width())
                    << "the total is where the region's right edge stands on the map";
        }
    }
}

} // namespace
