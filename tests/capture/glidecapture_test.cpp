// Whole captures of a map that glides on after a drag is released: wherever a drag puts the map,
// the capture finds it (by the whole overlap with the tile before, or by getting back to a known
// place) and the mosaic is the map; where it cannot be, the report says so. Also capturing again
// from a tile whose seam was not checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/hotkeyids.h"
#include "simcapturerig.h"

namespace {

constexpr int kW = 3000, kH = 2000;
const CRect kWindow(60, 40, 860, 640);

std::unique_ptr<CaptureRig> GlidingRig(const GlideLaw& law, bool glide, int W = kW, int H = kH)
{
    auto rig = std::make_unique<CaptureRig>(std::make_unique<CPatternMapPicture>(W, H, MapColours(8), 11), kWindow, 8);
    if (glide)
        rig->desktop->SetGlide(law);
    rig->SetMapSize(W, H);
    return rig;
}

std::int64_t WrongPixels(const CaptureRig& rig)
{
    const CxImage& img = rig.doc.GetImage();
    const std::int64_t W = rig.picture->GetWidth(), H = rig.picture->GetHeight();
    std::int64_t wrong = 0;
    for (std::int64_t y = 0; y < H; ++y)
        for (std::int64_t x = 0; x < W; ++x)
            wrong += MosaicPixel(img, x, y) != rig.picture->GetPixel(x, y);
    return wrong;
}

// Every seam checked or corrected, the map never lost, nowhere an end before the typed totals.
void ExpectCleanReport(const CaptureReport& r)
{
    EXPECT_EQ(r.Count(SeamCheck::Unverified), 0);
    EXPECT_EQ(r.Count(SeamCheck::Failed), 0);
    EXPECT_EQ(r.FirstUncheckedTile(), -1);
    EXPECT_FALSE(r.IsMapLost());
    EXPECT_EQ(r.GetMapRight(), -1);
    EXPECT_EQ(r.GetMapBottom(), -1);
}

// Steps by hand until the walk's end, each with the ticks it asks for (a map brought back).
void CaptureByHand(CaptureRig& rig)
{
    rig.desktop->SetOffset(0, 0);
    for (int i = 0; i < 200 && rig.desktop->GetFrontCount() == 0 && !rig.doc.GetReport().IsMapLost(); ++i) {
        rig.Hotkey(STEP);
        rig.timer.RunUntilIdle(100000);
    }
}

TEST(GlideCapture, GlidingMapIsCapturedExactlyAutomaticAndByHand)
{
    struct Case {
        const char* name;
        bool glide;
        GlideLaw law;
        int how; // 0 automatic, settling; 1 automatic at a fixed delay; 2 by hand
    };
    const Case cases[] = {
        {"no glide, settling", false, {}, 0},
        {"library glide, fixed delay", true, {}, 1},
        {"library glide, settling", true, {}, 0},
        {"library glide, by hand", true, {}, 2},
        {"three times the library's glide, fixed delay", true, {.scale = 3}, 1},
        {"a short glide on every drag, by hand", true, {.everyDrag = 40}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rig = GlidingRig(c.law, c.glide);
        if (c.how == 0)
            rig->SettleOn();
        ASSERT_EQ(rig->OpenStartPage(), MosaicState::Ready);
        if (c.how == 2)
            CaptureByHand(*rig);
        else
            rig->AutoCapture();
        EXPECT_TRUE(rig->doc.IsCaptureComplete());
        EXPECT_EQ(WrongPixels(*rig), 0);
        const CaptureReport& r = rig->doc.GetReport();
        ExpectCleanReport(r);
        std::printf("[ glide ] %s: %zu tiles, %d found by the whole search, %d brought back from nowhere, %d drags\n",
                    c.name, r.GetTiles().size(), r.CountFound(), r.CountRegained(), rig->desktop->GetDragCount());
        if (c.glide && c.law.everyDrag == 0)
            EXPECT_GT(rig->desktop->GetGlideCount() > 0 ? 1 : 0, 0);
    }
}

// Whatever the glide, the capture never hands over a wrong mosaic with every seam called checked:
// it ends exact, or its report names an unchecked seam or a map it lost.
TEST(GlideCapture, ForcedGlideEndsExactOrSaysWhereItIsNot)
{
    struct Case {
        std::int64_t glide;
        bool settle; // waiting for the map to settle: slow in the simulation, so a few glides only
    };
    const Case cases[] = {{30, false},   {90, false},   {150, false}, {300, false}, {700, false},
                          {1500, false}, {4000, false}, {90, true},   {700, true}};
    for (const auto& [g, settle] : cases) {
        SCOPED_TRACE(std::string(settle ? "settling, " : "fixed delay, ") + "glide " + std::to_string(g));
        auto rig = GlidingRig(GlideLaw{.everyDrag = g}, true, 2400, 1500);
        if (settle)
            rig->SettleOn();
        ASSERT_EQ(rig->OpenStartPage(), MosaicState::Ready);
        rig->AutoCapture();
        EXPECT_EQ(rig->timer.GetPendingCount(), 0); // it ended, one way or the other
        const CaptureReport& r = rig->doc.GetReport();
        const bool calledChecked = r.FirstUncheckedTile() < 0 && !r.IsMapLost();
        const std::int64_t wrong = WrongPixels(*rig);
        std::printf("[ forced glide %lld ] %zu tiles, wrong %lld, unchecked from %d, lost %d\n",
                    static_cast<long long>(g), r.GetTiles().size(), static_cast<long long>(wrong),
                    r.FirstUncheckedTile(), int(r.IsMapLost()));
        if (calledChecked) {
            EXPECT_EQ(wrong, 0);
            EXPECT_TRUE(rig->doc.IsCaptureComplete());
        }
        // A lost map is named in the summary the user reads.
        if (r.IsMapLost())
            EXPECT_NE(r.Summary(2400, 1500).find("找不回来"), std::string::npos);
    }
}

// The first drag glides the map into its right edge: that tile is the row's last, not a sign that
// the map ends where the walk thought it stood.
TEST(GlideCapture, GlideIntoTheEdgeDoesNotEndTheRow)
{
    auto rig = GlidingRig(GlideLaw{.scale = 2}, true, 2000, 1100);
    ASSERT_EQ(rig->OpenStartPage(), MosaicState::Ready);
    rig->AutoCapture();
    EXPECT_GT(rig->desktop->GetGlideCount(), 0);
    EXPECT_EQ(WrongPixels(*rig), 0);
    ExpectCleanReport(rig->doc.GetReport());
    EXPECT_TRUE(rig->doc.IsCaptureComplete());
}

// A map that really ends before the typed width still ends the rows there, gliding or not.
TEST(GlideCapture, MapThatStopsShortStillEndsTheRow)
{
    for (const bool glide : {false, true}) {
        SCOPED_TRACE(glide ? "gliding" : "still");
        auto rig = GlidingRig(GlideLaw{}, glide, 1700, 600);
        rig->SetMapSize(2400, 600);
        ASSERT_EQ(rig->OpenStartPage(), MosaicState::Ready);
        rig->AutoCapture();
        EXPECT_EQ(rig->doc.GetReport().GetMapRight(), 1700);
        EXPECT_FALSE(rig->doc.GetReport().IsMapLost());
        const CxImage& img = rig->doc.GetImage();
        std::int64_t wrong = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 1700; ++x)
                wrong += MosaicPixel(img, x, y) != rig->picture->GetPixel(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

// A seam left unchecked (a grab the desktop refused) is captured again from its tile: the map is
// brought back there from wherever the capture left it and the walk goes on to the exact map.
TEST(GlideCapture, CaptureAgainFromTheFirstUncheckedTileEndsExact)
{
    for (const bool glide : {false, true}) {
        SCOPED_TRACE(glide ? "gliding" : "still");
        auto rig = GlidingRig(GlideLaw{}, glide);
        EXPECT_FALSE(rig->doc.CaptureAgainFrom(0, 0)); // no capture yet
        ASSERT_EQ(rig->OpenStartPage(), MosaicState::Ready);
        rig->desktop->SetOffset(0, 0);
        rig->Hotkey(STEP);
        rig->timer.RunUntilIdle(100000);
        rig->Hotkey(STEP);
        rig->timer.RunUntilIdle(100000);
        rig->desktop->SetGrabRefused(true);
        rig->Hotkey(STEP);
        rig->desktop->SetGrabRefused(false);
        rig->Hotkey(AUTOSTART);
        rig->timer.RunUntilIdle(100000);

        const CaptureReport& r = rig->doc.GetReport();
        const int k = r.FirstUncheckedTile();
        ASSERT_GE(k, 0);
        ASSERT_GT(WrongPixels(*rig), 0);
        const TileRecord tile = r.GetTiles()[static_cast<std::size_t>(k)];
        EXPECT_FALSE(rig->doc.CaptureAgainFrom(tile.x + 1, tile.y)); // not a tile of the walk
        ASSERT_TRUE(rig->doc.CaptureAgainFrom(tile.x, tile.y));
        rig->timer.RunUntilIdle(100000);
        EXPECT_EQ(WrongPixels(*rig), 0);
        EXPECT_TRUE(rig->doc.IsCaptureComplete());
        EXPECT_EQ(r.FirstUncheckedTile(), -1);
        EXPECT_FALSE(r.IsMapLost());
    }
}

} // namespace
