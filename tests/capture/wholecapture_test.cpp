// Whole captures as a user drives them: the region over the map program's window, the map
// totals, the start page, the automatic-start hotkey and timer ticks until the chain ends by
// itself; then the saved TIFF, read back, is the map picture. And a map program that does not
// follow a drag exactly, found out and corrected.
#include <gtest/gtest.h>

#include <cstdlib>

#include "levelcheck.h"
#include "simcapturerig.h"

namespace {

struct WholeCase {
    const char* name;
    int W, H;     // map
    CRect window; // the map program's map area, and the capture region laid over it
    int bpp;
    int columns, rows; // grid positions
};

const WholeCase kWhole[] = {
    {"worked example, 8 bits", 2000, 1500, CRect(60, 40, 860, 640), 8, 3, 3},
    {"worked example, 1 bit", 2000, 1500, CRect(60, 40, 860, 640), 1, 3, 3},
    {"worked example, 4 bits", 2000, 1500, CRect(60, 40, 860, 640), 4, 3, 3},
    {"4000 x 3000 through 1000 x 700", 4000, 3000, CRect(300, 100, 1300, 800), 8, 5, 6},
    {"exact fit", 1800, 1260, CRect(10, 10, 1010, 710), 8, 2, 2},
    {"a map one region wide", 800, 1500, CRect(60, 40, 860, 640), 8, 1, 3},
    {"a map one region high", 2000, 600, CRect(60, 40, 860, 640), 4, 3, 1},
};

TEST(WholeCapture, SavedMosaicIsTheMapPixelForPixel)
{
    for (const WholeCase& c : kWhole) {
        SCOPED_TRACE(c.name);
        CaptureRig rig(std::make_unique<CPatternMapPicture>(c.W, c.H, MapColours(std::uint32_t(c.bpp)), 7), c.window,
                       c.bpp);
        CTilmakDoc& doc = rig.doc;
        // Region page, then typed totals on the size pages.
        doc.SetRegion(c.window);
        doc.SetMapTotal(MapAxis::Width, c.W);
        doc.SetMapTotal(MapAxis::Height, c.H);
        ASSERT_TRUE(doc.CanStartCapture());
        // Start page.
        ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
        EXPECT_FALSE(doc.IsModified());

        const int ticks = rig.AutoCapture();
        const int tiles = c.columns * c.rows;
        EXPECT_EQ(ticks, tiles - 1);
        EXPECT_EQ(rig.desktop->GetGrabCount(), tiles + 1); // and the seed pixel
        EXPECT_EQ(rig.desktop->GetDragCount(), tiles - 1);
        EXPECT_EQ(rig.desktop->GetGrabsWithPointerShown(), 1);
        EXPECT_EQ(rig.desktop->GetFrontCount(), 1);
        EXPECT_TRUE(doc.IsCaptureComplete());
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(rig.timer.GetPendingCount(), 0);
        // The reduced levels the view draws from followed every paste.
        EXPECT_TRUE(doc.GetLevels().Matches(doc.GetImage()));
        EXPECT_GE(doc.GetLevels().GetLevelCount(), 1);
        EXPECT_EQ(LevelMismatches(doc.GetImage(), doc.GetLevels()), 0);

        TempFile file(std::string("whole-") + std::to_string(c.W) + "x" + std::to_string(c.H) + "-" +
                      std::to_string(c.bpp) + ".tif");
        ASSERT_TRUE(doc.OnSaveDocument(file.path));
        EXPECT_FALSE(doc.IsModified());
        TiffPixels back;
        ASSERT_TRUE(ReadTiff(file.path, back));
        ASSERT_EQ(back.width, c.W);
        ASSERT_EQ(back.height, c.H);
        std::int64_t wrong = 0, firstX = -1, firstY = -1;
        std::vector<std::uint32_t> row(static_cast<std::size_t>(c.W));
        for (int y = 0; y < c.H; ++y) {
            rig.picture->ReadRow(0, y, c.W, row.data());
            for (int x = 0; x < c.W; ++x)
                if (back.At(x, y) != row[x] && wrong++ == 0) {
                    firstX = x;
                    firstY = y;
                }
        }
        EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY;
    }
}

TEST(WholeCapture, TwentyFourBitsIsTheMapExactlyInMemoryAndWithinJpegErrorOnDisk)
{
    const int W = 2000, H = 1500;
    // Larger flat blocks than the palette maps: JPEG is meant for pictures, not pixel noise.
    std::vector<RGBQUAD> colours;
    for (int i = 1; i < 64; ++i)
        colours.push_back(MakeRGB(std::uint8_t(i * 4), std::uint8_t(255 - i * 3), std::uint8_t((i * 37) % 256)));
    CaptureRig rig(std::make_unique<CPatternMapPicture>(W, H, colours, 3, 16), CRect(60, 40, 860, 640), 24);
    rig.doc.SetMapTotal(MapAxis::Width, W);
    rig.doc.SetMapTotal(MapAxis::Height, H);
    ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
    rig.AutoCapture();
    ASSERT_TRUE(rig.doc.IsCaptureComplete());

    std::int64_t wrongInMemory = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            wrongInMemory += MosaicPixel(rig.doc.GetImage(), x, y) != rig.picture->GetPixel(x, y);
    EXPECT_EQ(wrongInMemory, 0);

    TempFile file("whole-24.tif");
    ASSERT_TRUE(rig.doc.OnSaveDocument(file.path));
    TiffPixels back;
    ASSERT_TRUE(ReadTiff(file.path, back));
    ASSERT_EQ(back.width, W);
    ASSERT_EQ(back.height, H);
    double sum = 0;
    int worst = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint32_t a = back.At(x, y), b = rig.picture->GetPixel(x, y);
            for (int shift : {0, 8, 16}) {
                const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                sum += d;
                worst = std::max(worst, d);
            }
        }
    EXPECT_LT(sum / (3.0 * W * H), 2.0);
    EXPECT_LT(worst, 100);
}

TEST(WholeCapture, MeasuredTotalsThenCapture)
{
    // The user measures both totals with the direction hotkeys on the size pages, each drag
    // moving the map by what it adds, then captures: an exact measurement gives the exact map.
    const int W = 2000, H = 1500;
    CaptureRig rig(std::make_unique<CPatternMapPicture>(W, H, MapColours(8), 11), CRect(60, 40, 860, 640), 8);
    CTilmakDoc& doc = rig.doc;

    // Width page: map at its left edge; 640 + 560 = 1200 in steps of 640 and tenths of 80.
    doc.BeginMeasuring(MapAxis::Width);
    rig.desktop->SetOffset(0, 0);
    rig.Hotkey(CAPDIR_RIGHT);
    for (int i = 0; i < 7; ++i)
        rig.Hotkey(CAPDIR_RIGHT10);
    doc.EndMeasuring();
    EXPECT_EQ(doc.GetMapWidth(), W);

    // Height page: 480 + 420 = 900, by automatic dragging.
    doc.BeginMeasuring(MapAxis::Height);
    rig.desktop->SetOffset(0, 0);
    rig.Hotkey(AUTOSTART);
    rig.Hotkey(AUTOSTOP);
    // The tick armed before the stop drags once more, 480 planned, but the map stops at its
    // bottom edge after 420: the total is where the map really stands.
    rig.timer.RunUntilIdle(100);
    EXPECT_EQ(rig.desktop->GetDragCount(), 10);
    EXPECT_EQ(doc.GetMapHeight(), 1500);
    doc.EndMeasuring();

    ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
    rig.AutoCapture();
    ASSERT_TRUE(doc.IsCaptureComplete());
    std::int64_t wrong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            wrong += MosaicPixel(doc.GetImage(), x, y) != rig.picture->GetPixel(x, y);
    EXPECT_EQ(wrong, 0);
}

// Each step is checked by its overlap with the tile before: a drag the map program followed a
// pixel too far is corrected, a drag it missed is made again, and the mosaic is the map.
TEST(WholeCapture, ASlippingOrLostDragIsCorrected)
{
    struct Case {
        const char* name;
        CSimDesktop::DragFault fault;
        SeamCheck second; // the second tile's check
        int offsetX;      // and how far the map stood from the planned place
        int redrags;
    };
    const Case cases[] = {
        {"slips by a pixel", {1, false}, SeamCheck::Corrected, 1, 0},
        {"lost", {0, true}, SeamCheck::Verified, 0, 1},
    };
    const int W = 2000, H = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig(std::make_unique<CPatternMapPicture>(W, H, MapColours(8), 5), CRect(60, 40, 860, 640), 8);
        rig.doc.SetMapTotal(MapAxis::Width, W);
        rig.doc.SetMapTotal(MapAxis::Height, H);
        rig.OpenStartPage();
        rig.desktop->SetDragFault(0, c.fault); // the first drag, from (0, 0) to (640, 0)
        rig.AutoCapture();
        EXPECT_TRUE(rig.doc.IsCaptureComplete());

        std::int64_t wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                wrong += MosaicPixel(rig.doc.GetImage(), x, y) != rig.picture->GetPixel(x, y);
        EXPECT_EQ(wrong, 0);
        const auto& tiles = rig.doc.GetReport().GetTiles();
        ASSERT_GE(tiles.size(), 2u);
        EXPECT_EQ(tiles[1].check, c.second);
        EXPECT_EQ(tiles[1].offsetX, c.offsetX);
        EXPECT_EQ(tiles[1].offsetY, 0);
        EXPECT_EQ(tiles[1].redrags, c.redrags);
        EXPECT_EQ(tiles[1].x, 640 + c.offsetX);
    }
}

TEST(WholeCapture, ReducedLevelsFollowTheMosaicWhenItGrowsAndIsCleared)
{
    for (const int bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        CaptureRig rig(std::make_unique<CPatternMapPicture>(4100, 3100, MapColours(std::uint32_t(bpp)), 5),
                       CRect(60, 40, 860, 640), bpp);
        CTilmakDoc& doc = rig.doc;
        const CMosaicLevels& levels = doc.GetLevels();
        // A first capture of the map's top-left part, then the whole map: the mosaic grows with
        // the first capture's pixels in its middle, which the levels must show before any paste.
        doc.SetMapTotal(MapAxis::Width, 2000);
        doc.SetMapTotal(MapAxis::Height, 1500);
        ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
        rig.AutoCapture();
        EXPECT_EQ(LevelMismatches(doc.GetImage(), levels), 0);
        doc.SetMapTotal(MapAxis::Width, 4100);
        doc.SetMapTotal(MapAxis::Height, 3100);
        ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
        ASSERT_TRUE(levels.Matches(doc.GetImage()));
        EXPECT_EQ(levels.GetLevelCount(), 2);
        EXPECT_EQ(LevelMismatches(doc.GetImage(), levels), 0);
        rig.AutoCapture();
        EXPECT_TRUE(doc.IsCaptureComplete());
        EXPECT_EQ(LevelMismatches(doc.GetImage(), levels), 0);
        doc.DeleteContents();
        EXPECT_TRUE(levels.Matches(doc.GetImage()));
        EXPECT_EQ(LevelMismatches(doc.GetImage(), levels), 0);
    }
}

} // namespace
