// Tiles and the mosaic: which part of each tile the mosaic builder keeps and where it lands, black
// pixels, clipped grabs, preparing the mosaic (including the failures it reports), and the
// document's life cycle.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <fstream>

#include "capture/dragplan.h"
#include "capture/mosaicbuilder.h"
#include "capture/walk.h"
#include "sanitizer.h"
#include "simcapturerig.h"

namespace {

// A grabbed bitmap of one colour.
std::unique_ptr<CScreenBitmap> SolidBitmap(std::int64_t w, std::int64_t h, std::uint32_t bgrx)
{
    auto bmp = CScreenBitmap::Allocate(w, h);
    for (std::int64_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bmp->GetRow(y));
        std::fill(row, row + w, bgrx);
    }
    return bmp;
}

// An image of w x h at a depth, with the standard palette below 24 bits.
CxImage Mosaic(int w, int h, std::uint32_t bpp)
{
    CxImage image;
    image.Create(w, h, bpp);
    if (bpp <= 8)
        image.SetPalette(StandardPalette(bpp), StandardPaletteSize(bpp));
    return image;
}

TilePlace Place(std::int64_t x, std::int64_t y, std::int64_t W, std::int64_t H, std::int64_t rw, std::int64_t rh)
{
    return TilePlace{x, y, W, H, rw, rh, false};
}

// Zooms the document's view to zoom (a power of two) with its own commands.
void ZoomTo(CTilmakDoc& doc, float zoom)
{
    while (doc.GetZoom() < zoom)
        doc.OnViewZoomIn();
    while (doc.GetZoom() > zoom)
        doc.OnViewZoomOut();
}

struct CoverageCase {
    const char* name;
    int rw, rh, W, H;
};

// Every mosaic pixel is written by exactly one tile of a serpentine capture. Each tile is pasted
// alone into a cleared mosaic and the pixels it wrote are counted, so overlaps and gaps both show.
TEST(PasteTile, ASerpentineCaptureWritesEveryMosaicPixelExactlyOnce)
{
    const CoverageCase cases[] = {
        {"worked example", 800, 600, 2000, 1500},        {"exact fit", 1000, 700, 1800, 1260},
        {"one step and a pixel", 800, 600, 801, 601},    {"a map one region wide", 800, 600, 800, 1500},
        {"a map one region high", 800, 600, 2000, 600},  {"a map narrower than the region", 800, 600, 500, 1300},
        {"a map inside one region", 800, 600, 790, 590},
    };
    for (const CoverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMosaicBuilder mosaic;
        mosaic.Adopt(Mosaic(c.W, c.H, 8));
        const CRect region(0, 0, c.rw, c.rh);
        const WalkExtent extent{c.W, c.H, c.rw, c.rh};
        CSerpentineWalk walk;

        std::vector<std::uint8_t> writes(std::size_t(c.W) * c.H, 0);
        const auto white = SolidBitmap(c.rw, c.rh, 0x00FFFFFF);
        int tiles = 0;
        for (;;) {
            mosaic.Clear();
            mosaic.Paste(white.get(), Place(walk.GetPosX(), walk.GetPosY(), c.W, c.H, c.rw, c.rh), MosaicFormat{});
            ++tiles;
            const CxImage& image = mosaic.GetImage();
            for (int y = 0; y < c.H; ++y) {
                const std::uint8_t* row = image.GetBits(c.H - 1 - y);
                for (int x = 0; x < c.W; ++x)
                    writes[std::size_t(y) * c.W + x] =
                        static_cast<std::uint8_t>(writes[std::size_t(y) * c.W + x] + (row[x] != 0));
            }
            const DragDirection d = walk.Next(walk.GetDirection(), extent);
            if (d == DragDirection::None || tiles >= 1000)
                break;
            const DragPlan plan = PlanDrag({d, DragPurpose::Capture, region, walk.GetPosX(), walk.GetPosY(), c.W, c.H});
            walk.MoveTo(plan.newX, plan.newY);
        }
        EXPECT_FALSE(mosaic.TakeFailure());

        std::size_t wrong = 0;
        for (std::uint8_t n : writes)
            wrong += n != 1;
        EXPECT_EQ(wrong, 0u) << "of " << writes.size() << " pixels after " << tiles << " tiles";
    }
}

TEST(PasteTile, KeepsTheRightPartOfEachTileAtTheRightPlace)
{
    // Worked example, tile columns: first [0, 720) at 0, middle [80, 720) at 720, edge [160, 800)
    // at 1360; rows likewise with 60 and 420. Each tile is a gradient so the kept part shows.
    struct Case {
        int x, y;
        int keepL, keepT, keepR, keepB; // in the tile
        int dstX, dstY;                 // in the mosaic, from the top
    };
    const Case cases[] = {
        {0, 0, 0, 0, 720, 540, 0, 0},
        {640, 0, 80, 0, 720, 540, 720, 0},
        {1200, 0, 160, 0, 800, 540, 1360, 0},
        {640, 480, 80, 60, 720, 540, 720, 540},
        {1200, 900, 160, 120, 800, 600, 1360, 1020},
        {0, 900, 0, 120, 720, 600, 0, 1020},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        CMosaicBuilder mosaic;
        mosaic.Adopt(Mosaic(2000, 1500, 24));
        auto bmp = CScreenBitmap::Allocate(800, 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                reinterpret_cast<std::uint32_t*>(bmp->GetRow(y))[x] =
                    0x00010000u * (x % 251 + 1) + 0x100u * (y % 241 + 1);
        mosaic.Paste(bmp.get(), Place(c.x, c.y, 2000, 1500, 800, 600), MosaicFormat{.bpp = 24});
        const std::int64_t w = c.keepR - c.keepL, h = c.keepB - c.keepT;
        std::int64_t bad = 0, written = 0;
        for (int y = 0; y < 1500; ++y)
            for (int x = 0; x < 2000; ++x) {
                const std::uint32_t got = MosaicPixel(mosaic.GetImage(), x, y);
                const bool inside = x >= c.dstX && x < c.dstX + w && y >= c.dstY && y < c.dstY + h;
                written += got != 0;
                if (inside) {
                    const int tx = x - c.dstX + c.keepL, ty = y - c.dstY + c.keepT;
                    bad += got != 0x00010000u * (tx % 251 + 1) + 0x100u * (ty % 241 + 1);
                }
            }
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(written, w * h);
    }
}

TEST(PasteTile, PureBlackIsNeverCopied)
{
    CMosaicBuilder mosaic;
    mosaic.Adopt(Mosaic(100, 100, 24));
    const TilePlace place = Place(0, 0, 100, 100, 100, 100);
    const MosaicFormat format{.bpp = 24};
    mosaic.Paste(SolidBitmap(100, 100, 0x00336699).get(), place, format);
    // The same position again with a black hole and a near-black pixel.
    auto second = SolidBitmap(100, 100, 0x00AA0000);
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x)
            reinterpret_cast<std::uint32_t*>(second->GetRow(y))[x] = 0;
    reinterpret_cast<std::uint32_t*>(second->GetRow(10))[10] = 0x00000001;
    mosaic.Paste(second.get(), place, format);
    EXPECT_EQ(MosaicPixel(mosaic.GetImage(), 50, 50), 0x00336699u); // the first tile shows through
    EXPECT_EQ(MosaicPixel(mosaic.GetImage(), 10, 10), 0x00000001u);
    EXPECT_EQ(MosaicPixel(mosaic.GetImage(), 20, 20), 0x00AA0000u);
}

TEST(PasteTile, NoBitmapPastesNothingButMarksTheDocument)
{
    CTilmakDoc doc;
    doc.SetMapTotal(MapAxis::Width, 100);
    doc.SetMapTotal(MapAxis::Height, 100);
    doc.PasteTile(nullptr);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.GetImage().IsValid());
}

TEST(PasteTile, WithoutAPreparedMosaicTheFirstTileGoesWhereTheGridPutsIt)
{
    CMosaicBuilder mosaic;
    const std::uint32_t red = PackColor(StandardPalette(8)[1]);
    mosaic.Paste(SolidBitmap(800, 600, red).get(), Place(0, 0, 2000, 1500, 800, 600), MosaicFormat{.bpp = 8});
    const CxImage& image = mosaic.GetImage();
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 2000);
    EXPECT_EQ(image.GetHeight(), 1500);
    EXPECT_EQ(image.GetBpp(), 8u);
    EXPECT_EQ(MosaicPixel(image, 0, 0), red);
    EXPECT_EQ(MosaicPixel(image, 719, 539), red);
    EXPECT_EQ(MosaicPixel(image, 720, 0), 0u);
    EXPECT_EQ(MosaicPixel(image, 1000, 750), 0u); // not centred
    EXPECT_TRUE(mosaic.GetLevels().Matches(image));
}

TEST(PasteTile, WithoutAMapSizeTheFirstTileIsTheMosaic)
{
    CMosaicBuilder mosaic;
    mosaic.Paste(SolidBitmap(80, 60, 0x00123456).get(), Place(0, 0, 0, 0, 80, 60), MosaicFormat{.bpp = 24});
    const CxImage& image = mosaic.GetImage();
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 80);
    EXPECT_EQ(image.GetHeight(), 60);
    EXPECT_EQ(MosaicPixel(image, 79, 59), 0x00123456u);
}

TEST(PasteTile, ARegionPartlyOffScreenGivesSmallerTilesThatNoLongerAbut)
{
    // The region reaches 100 pixels beyond the screen's left edge; the window (and the map in
    // it) starts there too, so the grab starts 100 map columns in.
    const CRect region(-100, 0, 700, 600);
    CaptureRig rig(std::make_unique<CPatternMapPicture>(2000, 1500, MapColours(8)), region, 8, ScreenSize{1920, 1200});
    rig.SetMapSize(2000, 1500);
    rig.OpenStartPage();
    rig.doc.Snap();
    // Tile 700 wide: keeps [0, 700 - 80) at column 0, showing map columns 100 onwards.
    EXPECT_EQ(MosaicPixel(rig.doc.GetImage(), 0, 0), rig.picture->GetPixel(100, 0));
    EXPECT_EQ(MosaicPixel(rig.doc.GetImage(), 619, 300), rig.picture->GetPixel(719, 300));
    EXPECT_EQ(MosaicPixel(rig.doc.GetImage(), 620, 300), 0u);
}

// --- PrepareMosaic ---

TEST(PrepareMosaic, NothingWithoutBothTotals)
{
    CaptureRig rig(std::make_unique<CPatternMapPicture>(100, 100, MapColours(8)), CRect(0, 0, 80, 60));
    MosaicState state = MosaicState::Ready;
    rig.doc.SetMapTotal(MapAxis::Width, 2000);
    EXPECT_FALSE(rig.doc.PrepareMosaic(&state));
    EXPECT_EQ(state, MosaicState::NoMapSize);
    EXPECT_FALSE(rig.doc.GetImage().IsValid());
    EXPECT_EQ(rig.desktop->GetGrabCount(), 0);
}

TEST(PrepareMosaic, BlackCanvasAtTheSettingsDepthWithTheSeedPixelInTheMiddle)
{
    for (int bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(bpp);
        CaptureRig rig(std::make_unique<CPatternMapPicture>(100, 100, MapColours(8)), CRect(200, 200, 280, 260), bpp);
        rig.SetMapSize(2001, 1500);
        MosaicState state = MosaicState::NoMapSize;
        EXPECT_TRUE(rig.doc.PrepareMosaic(&state));
        EXPECT_EQ(state, MosaicState::Ready);
        const CxImage& image = rig.doc.GetImage();
        ASSERT_TRUE(image.IsValid());
        EXPECT_EQ(image.GetWidth(), 2001);
        EXPECT_EQ(image.GetHeight(), 1500);
        EXPECT_EQ(image.GetBpp(), std::uint32_t(bpp));
        EXPECT_FALSE(rig.doc.IsModified());
        // The seed is the screen's top-left pixel, converted as a tile is.
        CxImage seed;
        const std::uint32_t desktop = CSimDesktop::DesktopPixel(0, 0);
        seed.CreateFromBitmap(reinterpret_cast<const std::uint8_t*>(&desktop), 1, 1, 4, 32, true);
        if (bpp < 24)
            seed.DecreaseBpp(std::uint32_t(bpp), true, nullptr, 0);
        EXPECT_EQ(MosaicPixel(image, 1000, 749), PackColor(seed.GetPixelColor(0, 0)));
        EXPECT_EQ(MosaicPixel(image, 1001, 749), 0u);
        EXPECT_EQ(MosaicPixel(image, 0, 0), 0u);
    }
}

TEST(PrepareMosaic, ASecondCaptureGetsAMosaicOfExactlyTheMapsSize)
{
    // An older 400 x 300 mosaic at another depth, marked at its centre (200, 150) and in its
    // top-left corner. It keeps its depth and its content, centred, as far as the new map holds it.
    struct Case {
        const char* name;
        int W, H;
        int centreX, centreY; // where the old centre pixel is afterwards
        bool cornerKept;
    };
    const Case cases[] = {
        {"same size", 400, 300, 200, 150, true},
        {"larger map", 600, 401, 300, 200, true},
        {"smaller map", 200, 100, 100, 50, false},
        {"wider but lower", 600, 200, 300, 100, false},
        {"narrower but taller", 300, 500, 150, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig(std::make_unique<CPatternMapPicture>(100, 100, MapColours(8)), CRect(0, 0, 80, 60), 8);
        CxImage older = Mosaic(400, 300, 4);
        older.SetPixelIndex(0, 299, 9);
        older.SetPixelIndex(200, 299 - 150, 5);
        rig.doc.SetMosaic(std::move(older));
        const std::uint8_t* before = rig.doc.GetImage().GetBits(0);
        rig.SetMapSize(c.W, c.H);
        MosaicState state = MosaicState::NoMapSize;
        EXPECT_TRUE(rig.doc.PrepareMosaic(&state));
        EXPECT_EQ(state, MosaicState::Ready);
        const CxImage& image = rig.doc.GetImage();
        ASSERT_EQ(image.GetWidth(), c.W);
        ASSERT_EQ(image.GetHeight(), c.H);
        EXPECT_EQ(image.GetBpp(), 4u);
        EXPECT_EQ(image.GetPixelIndex(c.centreX, c.H - 1 - c.centreY), 5);
        const int cornerX = c.centreX - 200, cornerY = c.centreY - 150;
        if (c.cornerKept)
            EXPECT_EQ(image.GetPixelIndex(cornerX, c.H - 1 - cornerY), 9);
        if (c.W == 400 && c.H == 300)
            EXPECT_EQ(image.GetBits(0), before) << "an equal mosaic is not copied";
        EXPECT_EQ(rig.desktop->GetGrabCount(), 0);
    }
}

TEST(PrepareMosaic, ASecondCaptureOfASmallerMapIsSavedAtItsOwnSize)
{
    // Two captures in one document, saved between them; the second map is the first one's
    // top-left 700 x 500. The second file holds that map and nothing of the first beyond it.
    CaptureRig rig(std::make_unique<CPatternMapPicture>(1500, 1000, MapColours(8)), CRect(0, 0, 400, 300), 8);
    TempFile file("second.tif");
    for (auto [W, H] : {std::pair{1500, 1000}, std::pair{700, 500}}) {
        rig.SetMapSize(W, H);
        ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
        rig.AutoCapture();
        rig.doc.EndCapture();
        ASSERT_TRUE(rig.doc.OnSaveDocument(file.path));
    }
    TiffPixels back;
    ASSERT_TRUE(ReadTiff(file.path, back));
    ASSERT_EQ(back.width, 700);
    ASSERT_EQ(back.height, 500);
    for (std::int64_t y = 0; y < 500; y += 7)
        for (std::int64_t x = 0; x < 700; x += 5)
            ASSERT_EQ(back.At(x, y), rig.picture->GetPixel(x, y)) << x << "," << y;
}

TEST(PrepareMosaic, ReportsANegativeTotalAndAScreenThatCannotBeGrabbed)
{
    {
        CaptureRig rig(std::make_unique<CPatternMapPicture>(100, 100, MapColours(8)), CRect(0, 0, 80, 60));
        rig.SetMapSize(-500, 300);
        MosaicState state = MosaicState::Ready;
        EXPECT_TRUE(rig.doc.PrepareMosaic(&state));
        EXPECT_EQ(state, MosaicState::Unusable);
    }
    {
        CaptureRig rig(std::make_unique<CPatternMapPicture>(100, 100, MapColours(8)), CRect(0, 0, 80, 60));
        rig.desktop->SetGrabRefused(true);
        rig.SetMapSize(500, 300);
        MosaicState state = MosaicState::Ready;
        EXPECT_TRUE(rig.doc.PrepareMosaic(&state));
        EXPECT_EQ(state, MosaicState::Unusable);
        EXPECT_FALSE(rig.doc.GetImage().IsValid());
    }
}

// Limits the address space for the life of the object, so large allocations fail.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_AS, &m_old);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_AS, &lim) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
};

TEST(PrepareMosaic, ReportsAMosaicThatCannotBeAllocated)
{
    TILMAK_SKIP_MEMORY_LIMIT_UNDER_SANITIZER();
    CaptureRig rig(std::make_unique<CPatternMapPicture>(100, 100, MapColours(24)), CRect(0, 0, 80, 60), 24);
    rig.SetMapSize(60000, 60000); // 10.8 GB at 24 bits
    MosaicState state = MosaicState::Ready;
    bool result = false;
    {
        AddressSpaceLimit limit(rlim_t(4) << 30);
        ASSERT_TRUE(limit.ok());
        result = rig.doc.PrepareMosaic(&state);
    }
    EXPECT_TRUE(result); // the yes/no result stays what it always was
    EXPECT_EQ(state, MosaicState::OutOfMemory);
    // The seed pixel alone is left; a capture into it would drop every tile.
    EXPECT_EQ(rig.doc.GetImage().GetWidth(), 1);
}

TEST(PrepareMosaic, SixtyThousandSquareMapNeedsNoMoreThanItTouches)
{
    // 3.6 GB of 8-bit mosaic: row offsets beyond 32 bits. Reserved, not touched: only the tile
    // pasted at the bottom-right corner costs memory.
    const int W = 60000, H = 60000;
    CaptureRig rig(std::make_unique<CPatternMapPicture>(W, H, MapColours(8)), CRect(100, 100, 900, 700), 8);
    rig.SetMapSize(W, H);
    ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
    rig.doc.RestoreWalk({W - 800, H - 600});
    rig.desktop->SetOffset(W - 800, H - 600);
    rig.doc.Snap();
    // Last steps 320 and 360: the tile keeps columns [W - 400, W) and rows [H - 420, H).
    for (auto [x, y] : {std::pair{W - 1, H - 1}, std::pair{W - 400, H - 420}, std::pair{W - 321, H - 123}})
        EXPECT_EQ(MosaicPixel(rig.doc.GetImage(), x, y), rig.picture->GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(MosaicPixel(rig.doc.GetImage(), W - 401, H - 1), 0u);
    EXPECT_EQ(MosaicPixel(rig.doc.GetImage(), W - 1, H - 421), 0u);
    EXPECT_TRUE(rig.doc.IsCaptureComplete());
    rig.doc.DeleteContents();
    EXPECT_EQ(MosaicPixel(rig.doc.GetImage(), W - 1, H - 1), 0u);
    EXPECT_EQ(rig.doc.GetImage().GetWidth(), W);
}

// --- Life cycle ---

struct CountingView : IDocumentView {
    std::vector<int> hints;
    void OnUpdate(int nHint) override { hints.push_back(nHint); }
};

TEST(CaptureDocument, DeleteContentsResetsTheCaptureAndBlacksOutTheMosaic)
{
    CaptureRig rig(std::make_unique<CPatternMapPicture>(2000, 1500, MapColours(8)), CRect(10, 10, 810, 610));
    CTilmakDoc& doc = rig.doc;
    rig.SetMapSize(2000, 1500);
    rig.OpenStartPage();
    doc.StartAutoCapture(); // its first tile, a drag, and the timer armed for the next
    ZoomTo(doc, 4.0f);
    doc.RestoreWalk({640, 480, DragDirection::Down, DragDirection::Left});
    ASSERT_EQ(doc.GetAutoState(), AutoCaptureState::Running);
    ASSERT_TRUE(doc.IsModified());
    ASSERT_NE(MosaicPixel(doc.GetImage(), 5, 5), 0u);

    doc.DeleteContents();
    EXPECT_EQ(doc.GetPosX(), 0);
    EXPECT_EQ(doc.GetPosY(), 0);
    EXPECT_EQ(doc.GetDirection(), DragDirection::Right);
    EXPECT_EQ(doc.GetPendingDir(), DragDirection::None);
    EXPECT_EQ(doc.GetCaptureMode(), 0);
    EXPECT_EQ(doc.GetAutoState(), AutoCaptureState::Stopped);
    EXPECT_FALSE(doc.IsModified());
    // Kept: region, totals, zoom, the mosaic's size and depth.
    EXPECT_EQ(doc.GetRegion(), CRect(10, 10, 810, 610));
    EXPECT_EQ(doc.GetMapWidth(), 2000);
    EXPECT_EQ(doc.GetMapHeight(), 1500);
    EXPECT_EQ(doc.GetZoom(), 4.0f);
    const CxImage& image = doc.GetImage();
    EXPECT_EQ(image.GetWidth(), 2000);
    EXPECT_EQ(image.GetBpp(), 8u);
    std::size_t nonzero = 0;
    for (std::int64_t y = 0; y < image.GetHeight(); ++y) {
        const std::uint8_t* row = image.GetBits(y);
        nonzero += std::count_if(row, row + image.GetEffWidth(), [](std::uint8_t b) { return b != 0; });
    }
    EXPECT_EQ(nonzero, 0u);
}

TEST(CaptureDocument, NewDocumentResetsEveryFieldAndFreesTheMosaic)
{
    CTilmakDoc doc;
    doc.SetRegion(CRect(1, 2, 3, 4));
    doc.BeginMeasuring(MapAxis::Height);
    doc.StartAutoCapture();
    CxImage picture = Mosaic(30, 20, 8);
    picture.SetPixelIndex(3, 3, 77);
    doc.SetMosaic(std::move(picture));
    ZoomTo(doc, 0.25f);
    doc.SetMapTotal(MapAxis::Width, 5);
    doc.SetMapTotal(MapAxis::Height, 6);
    doc.RestoreWalk({8, 9, DragDirection::Down10, DragDirection::Right});
    doc.SetModifiedFlag();
    doc.SetPathName("/tmp/somewhere/old.tif");
    ASSERT_EQ(doc.GetAutoState(), AutoCaptureState::Running);
    ASSERT_EQ(doc.GetCaptureMode(), 3);

    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetZoom(), 1.0f);
    EXPECT_EQ(doc.GetCaptureMode(), 0);
    EXPECT_EQ(doc.GetMapWidth(), 0);
    EXPECT_EQ(doc.GetMapHeight(), 0);
    EXPECT_EQ(doc.GetPendingDir(), DragDirection::None);
    EXPECT_EQ(doc.GetDirection(), DragDirection::Right);
    EXPECT_EQ(doc.GetPosX(), 0);
    EXPECT_EQ(doc.GetPosY(), 0);
    EXPECT_EQ(doc.GetAutoState(), AutoCaptureState::Stopped);
    EXPECT_TRUE(doc.GetRegion().IsRectEmpty());
    EXPECT_EQ(doc.GetRegion(), CRect());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_FALSE(doc.GetImage().IsValid());
}

TEST(CaptureDocument, SaveClearsTheModifiedFlagOnlyWhenItWorked)
{
    CTilmakDoc doc;
    doc.SetMosaic(Mosaic(40, 30, 8));
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.OnSaveDocument("/nonexistent-folder-of-tilmak/x.tif"));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_STRNE(doc.GetImage().GetLastError(), "");

    TempFile file("save.tif");
    EXPECT_TRUE(doc.OnSaveDocument(file.path));
    EXPECT_FALSE(doc.IsModified());
    TiffPixels back;
    ASSERT_TRUE(ReadTiff(file.path, back));
    EXPECT_EQ(back.width, 40);
}

TEST(CaptureDocument, OpenReadsNothingAndCloseFreesTheMosaic)
{
    CTilmakDoc doc;
    CxImage picture;
    picture.Create(40, 30, 8);
    doc.SetMosaic(std::move(picture));
    doc.RestoreWalk({5, 0});
    doc.SetModifiedFlag();
    TempFile file("open.tif");
    std::ofstream(file.path) << "not a picture";
    ASSERT_TRUE(doc.OnOpenDocument(file.path));
    EXPECT_EQ(doc.GetPosX(), 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), file.path.substr(file.path.rfind('/') + 1));
    EXPECT_EQ(doc.GetImage().GetWidth(), 40);
    EXPECT_FALSE(doc.OnOpenDocument("/nonexistent-folder-of-tilmak/x.tif"));

    doc.OnCloseDocument();
    EXPECT_FALSE(doc.GetImage().IsValid());
}

TEST(CaptureDocument, ZoomStaysBetweenASixteenthAndSixteenAndTellsTheViews)
{
    CTilmakDoc doc;
    CountingView view;
    doc.AddView(&view);
    for (int i = 0; i < 6; ++i)
        doc.OnViewZoomIn();
    EXPECT_EQ(doc.GetZoom(), 16.0f);
    EXPECT_EQ(view.hints, std::vector<int>(4, kHintZoomChanged));
    view.hints.clear();
    for (int i = 0; i < 10; ++i)
        doc.OnViewZoomOut();
    EXPECT_EQ(doc.GetZoom(), 0.0625f);
    EXPECT_EQ(view.hints.size(), 8u);
    doc.RemoveView(&view);
}

TEST(CaptureDocument, ActiveDocumentComesThroughTheApplication)
{
    CTilmakAppCore app;
    EXPECT_EQ(CTilmakDoc::GetActiveDoc(app), nullptr);
    CaptureRig rig(std::make_unique<CPatternMapPicture>(10, 10, MapColours(8)), CRect(0, 0, 10, 10));
    EXPECT_EQ(CTilmakDoc::GetActiveDoc(rig.app), &rig.doc);
    rig.app.SetActiveDoc(nullptr);
    EXPECT_EQ(CTilmakDoc::GetActiveDoc(rig.app), nullptr);
}

} // namespace
