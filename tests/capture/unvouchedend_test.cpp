// The end of a capture that left a seam unchecked: the report names the first such tile by its
// number, row and column as the walk took them, and the capture can be taken again from there,
// the walk going on from that tile as it did the first time.
#include <gtest/gtest.h>

#include <optional>

#include "simcapturerig.h"

namespace {

constexpr int kW = 2000, kH = 1500;
const CRect kWindow(60, 40, 860, 640); // margins 80 and 60, steps 640 and 480: 3 x 3 tiles

// The serpentine walk's drags over 3 x 3 tiles: row 1 rightwards, row 2 leftwards, row 3 rightwards.
const DragDirection kWalk[9] = {DragDirection::None, DragDirection::Right, DragDirection::Right,
                                DragDirection::Down, DragDirection::Left,  DragDirection::Left,
                                DragDirection::Down, DragDirection::Right, DragDirection::Right};

CaptureReport WalkReport(std::size_t badAt, SeamCheck bad)
{
    CaptureReport report;
    for (std::size_t i = 0; i < 9; ++i) {
        TileRecord t;
        t.direction = kWalk[i];
        t.check = i == 0 ? SeamCheck::First : i == badAt ? bad : SeamCheck::Verified;
        t.x = static_cast<int>(i);
        report.Add(t);
    }
    return report;
}

TEST(UnvouchedEnd, TheFirstUncheckedSeamIsNamedByNumberRowAndColumn)
{
    struct Case {
        std::size_t badAt;
        SeamCheck bad;
        std::optional<TilePlaceInWalk> expect;
    };
    const Case cases[] = {
        {1, SeamCheck::Unverified, TilePlaceInWalk{2, 1, 2}},
        {3, SeamCheck::Unverified, TilePlaceInWalk{4, 2, 3}}, // the row's turn: under the row's last
        {5, SeamCheck::Failed, TilePlaceInWalk{6, 2, 1}},     // counted back along a leftward row
        {8, SeamCheck::Unverified, TilePlaceInWalk{9, 3, 3}},
        {4, SeamCheck::Corrected, std::nullopt}, // found where the map was: checked
        {99, SeamCheck::Verified, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badAt);
        const CaptureReport report = WalkReport(c.badAt, c.bad);
        const std::optional<TileRecord> tile = report.FirstUnvouchedTile();
        ASSERT_EQ(tile.has_value(), c.expect.has_value());
        if (!c.expect)
            continue;
        EXPECT_EQ(tile->x, static_cast<int>(c.badAt));
        const TilePlaceInWalk place = report.PlaceInWalk(*report.FirstUnvouchedIndex());
        EXPECT_EQ(place.number, c.expect->number);
        EXPECT_EQ(place.row, c.expect->row);
        EXPECT_EQ(place.column, c.expect->column);
    }

    // Two unchecked seams: the earlier one, from which everything after may be off.
    CaptureReport two = WalkReport(6, SeamCheck::Unverified);
    TileRecord late;
    late.direction = DragDirection::Right;
    late.check = SeamCheck::Unverified;
    two.Add(late);
    EXPECT_EQ(two.FirstUnvouchedIndex(), std::optional<std::size_t>(6));
}

// The map with a featureless patch over the seam between the first two tiles: nothing there to
// check that seam by.
struct FeaturelessRig {
    std::unique_ptr<IMapPicture> inner = std::make_unique<CPatternMapPicture>(kW, kH, MapColours(8), 13);
    CaptureRig rig{std::make_unique<CFlatPatchPicture>(inner.get(), 560, 0, 900, 700, PackColor(MapColours(8)[40])),
                   kWindow, 8};
    FeaturelessRig()
    {
        rig.SettleOn();
        rig.SetMapSize(kW, kH);
        EXPECT_EQ(rig.OpenStartPage(), MosaicState::Ready);
    }
    std::int64_t WrongPixels()
    {
        std::int64_t wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                wrong += MosaicPixel(rig.doc.GetImage(), x, y) != rig.picture->GetPixel(x, y);
        return wrong;
    }
};

TEST(UnvouchedEnd, ACaptureWithAnUncheckedSeamNamesItsTileAndACleanOneNone)
{
    FeaturelessRig f;
    f.rig.AutoCapture();
    ASSERT_TRUE(f.rig.doc.IsCaptureComplete());
    const CaptureReport& report = f.rig.doc.GetReport();
    ASSERT_EQ(report.GetTiles().size(), 9u);
    const std::optional<TileRecord> tile = report.FirstUnvouchedTile();
    ASSERT_TRUE(tile.has_value());
    EXPECT_EQ(tile->x, 640);
    EXPECT_EQ(tile->y, 0);
    const TilePlaceInWalk place = report.PlaceInWalk(*report.FirstUnvouchedIndex());
    EXPECT_EQ(place.number, 2);
    EXPECT_EQ(place.row, 1);
    EXPECT_EQ(place.column, 2);

    CaptureRig clean(std::make_unique<CPatternMapPicture>(kW, kH, MapColours(8), 13), kWindow, 8);
    clean.SettleOn();
    clean.SetMapSize(kW, kH);
    ASSERT_EQ(clean.OpenStartPage(), MosaicState::Ready);
    clean.AutoCapture();
    ASSERT_TRUE(clean.doc.IsCaptureComplete());
    EXPECT_FALSE(clean.doc.GetReport().FirstUnvouchedTile().has_value());
}

// The first drag goes 50 pixels too far over the featureless patch: nothing shows it, and every
// later tile agrees with its neighbour, 50 pixels off the map. Taken again from the unchecked tile
// with the map standing there, the capture ends in the map.
TEST(UnvouchedEnd, CaptureAgainFromTheUncheckedTileEndsInTheMap)
{
    FeaturelessRig f;
    f.rig.desktop->SetDragFault(0, {50, false});
    f.rig.AutoCapture();
    ASSERT_GT(f.WrongPixels(), 0);
    const std::optional<TileRecord> from = f.rig.doc.GetReport().FirstUnvouchedTile();
    ASSERT_TRUE(from.has_value());
    ASSERT_EQ(from->x, 640);

    f.rig.desktop->SetOffset(from->x, from->y);
    ASSERT_TRUE(f.rig.doc.CaptureAgainFrom(from->x, from->y));
    f.rig.timer.RunUntilIdle(100000);
    ASSERT_TRUE(f.rig.doc.IsCaptureComplete());
    EXPECT_EQ(f.WrongPixels(), 0);
    const CaptureReport& report = f.rig.doc.GetReport();
    EXPECT_EQ(report.GetTiles().size(), 9u);
    // The map was brought back to that tile by drags each measured by the overlap of two grabs:
    // its place is known, and nothing is left unchecked.
    EXPECT_EQ(report.FirstUnvouchedIndex(), std::nullopt);
}

// From any tile the walk goes on as it went the first time: the same tiles in the same order, a
// row's turn included.
TEST(UnvouchedEnd, CaptureAgainFromATileWalksOnAsTheWalkWent)
{
    for (const std::size_t from : {std::size_t(0), std::size_t(3), std::size_t(5), std::size_t(6)}) {
        SCOPED_TRACE(from);
        FeaturelessRig f;
        f.rig.AutoCapture();
        const std::vector<TileRecord> before = f.rig.doc.GetReport().GetTiles();
        ASSERT_EQ(before.size(), 9u);

        f.rig.desktop->SetOffset(before[from].x, before[from].y);
        ASSERT_TRUE(f.rig.doc.CaptureAgainFrom(before[from].x, before[from].y));
        f.rig.timer.RunUntilIdle(100000);
        ASSERT_TRUE(f.rig.doc.IsCaptureComplete());
        const std::vector<TileRecord>& after = f.rig.doc.GetReport().GetTiles();
        ASSERT_EQ(after.size(), 9u);
        for (std::size_t i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(after[i].x, before[i].x);
            EXPECT_EQ(after[i].y, before[i].y);
            EXPECT_EQ(after[i].direction, before[i].direction);
        }
        // Brought back there by measured drags: the tile's place is known.
        EXPECT_EQ(after[from].check, SeamCheck::Verified);
        EXPECT_EQ(f.WrongPixels(), 0);
    }
}

TEST(UnvouchedEnd, CaptureAgainRefusesWithoutACaptureOrOffItsTiles)
{
    FeaturelessRig f;
    f.rig.AutoCapture();
    const TileRecord second = f.rig.doc.GetReport().GetTiles()[1];
    EXPECT_FALSE(f.rig.doc.CaptureAgainFrom(second.x + 1, second.y)); // no tile there
    f.rig.doc.EndCapture();                                           // the start page closed
    EXPECT_FALSE(f.rig.doc.CaptureAgainFrom(second.x, second.y));
    EXPECT_FALSE(f.rig.doc.IsAutoCapturing());
    EXPECT_EQ(f.rig.timer.GetPendingCount(), 0);
}

} // namespace
