// Tiles and the mosaic: which part of each tile is kept and where it lands, black pixels, clipped
// grabs, preparing the mosaic (including the failures it reports), and the document's life cycle.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <fstream>

#include "simcapturerig.h"
#include "testdoc.h"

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
        CTestDoc doc; // no platform: positions come from DragMap, tiles are made here
        doc.SetCaptureSettings({.BPP = 8});
        doc.m_rcRegion = CRect(0, 0, c.rw, c.rh);
        doc.m_nMapWidth = c.W;
        doc.m_nMapHeight = c.H;
        doc.m_nMode = CaptureMode::Capturing;
        doc.m_image.Create(c.W, c.H, 8);
        doc.m_image.SetPalette(StandardPalette(8), 256);

        std::vector<std::uint8_t> writes(std::size_t(c.W) * c.H, 0);
        const auto white = SolidBitmap(c.rw, c.rh, 0x00FFFFFF);
        int tiles = 0;
        do {
            doc.m_image.Clear(0);
            doc.PasteTile(white.get());
            ++tiles;
            for (int y = 0; y < c.H; ++y) {
                const std::uint8_t* row = doc.m_image.GetBits(c.H - 1 - y);
                for (int x = 0; x < c.W; ++x)
                    writes[std::size_t(y) * c.W + x] =
                        static_cast<std::uint8_t>(writes[std::size_t(y) * c.W + x] + (row[x] != 0));
            }
        } while (doc.DragMap(doc.m_nDirection) != 0 && tiles < 1000);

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
        CTestDoc doc;
        doc.SetCaptureSettings({.BPP = 24});
        doc.m_rcRegion = CRect(0, 0, 800, 600);
        doc.m_nMapWidth = 2000;
        doc.m_nMapHeight = 1500;
        doc.m_image.Create(2000, 1500, 24);
        doc.m_nPosX = c.x;
        doc.m_nPosY = c.y;
        auto bmp = CScreenBitmap::Allocate(800, 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                reinterpret_cast<std::uint32_t*>(bmp->GetRow(y))[x] =
                    0x00010000u * (x % 251 + 1) + 0x100u * (y % 241 + 1);
        doc.PasteTile(bmp.get());
        const std::int64_t w = c.keepR - c.keepL, h = c.keepB - c.keepT;
        std::int64_t bad = 0, written = 0;
        for (int y = 0; y < 1500; ++y)
            for (int x = 0; x < 2000; ++x) {
                const std::uint32_t got = MosaicPixel(doc.m_image, x, y);
                const bool inside = x >= c.dstX && x < c.dstX + w && y >= c.dstY && y < c.dstY + h;
                written += got != 0;
                if (inside) {
                    const int tx = x - c.dstX + c.keepL, ty = y - c.dstY + c.keepT;
                    bad += got != 0x00010000u * (tx % 251 + 1) + 0x100u * (ty % 241 + 1);
                }
            }
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(written, w * h);
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST(PasteTile, PureBlackIsNeverCopied)
{
    CTestDoc doc;
    doc.SetCaptureSettings({.BPP = 24});
    doc.m_rcRegion = CRect(0, 0, 100, 100);
    doc.m_nMapWidth = 100;
    doc.m_nMapHeight = 100;
    doc.m_image.Create(100, 100, 24);
    doc.PasteTile(SolidBitmap(100, 100, 0x00336699).get());
    // The same position again with a black hole and a near-black pixel.
    auto second = SolidBitmap(100, 100, 0x00AA0000);
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x)
            reinterpret_cast<std::uint32_t*>(second->GetRow(y))[x] = 0;
    reinterpret_cast<std::uint32_t*>(second->GetRow(10))[10] = 0x00000001;
    doc.PasteTile(second.get());
    EXPECT_EQ(MosaicPixel(doc.m_image, 50, 50), 0x00336699u); // the first tile shows through
    EXPECT_EQ(MosaicPixel(doc.m_image, 10, 10), 0x00000001u);
    EXPECT_EQ(MosaicPixel(doc.m_image, 20, 20), 0x00AA0000u);
}

TEST(PasteTile, NoBitmapPastesNothingButMarksTheDocument)
{
    CTestDoc doc;
    doc.m_nMapWidth = 100;
    doc.m_nMapHeight = 100;
    doc.PasteTile(nullptr);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(doc.m_image.IsValid());
}

TEST(PasteTile, WithoutAPreparedMosaicTheFirstTileGoesWhereTheGridPutsIt)
{
    CTestDoc doc;
    doc.SetCaptureSettings({.BPP = 8});
    doc.m_rcRegion = CRect(0, 0, 800, 600);
    doc.m_nMapWidth = 2000;
    doc.m_nMapHeight = 1500;
    const std::uint32_t red = PackColor(StandardPalette(8)[1]);
    doc.PasteTile(SolidBitmap(800, 600, red).get());
    ASSERT_TRUE(doc.m_image.IsValid());
    EXPECT_EQ(doc.m_image.GetWidth(), 2000);
    EXPECT_EQ(doc.m_image.GetHeight(), 1500);
    EXPECT_EQ(doc.m_image.GetBpp(), 8u);
    EXPECT_EQ(MosaicPixel(doc.m_image, 0, 0), red);
    EXPECT_EQ(MosaicPixel(doc.m_image, 719, 539), red);
    EXPECT_EQ(MosaicPixel(doc.m_image, 720, 0), 0u);
    EXPECT_EQ(MosaicPixel(doc.m_image, 1000, 750), 0u); // not centred
}

TEST(PasteTile, WithoutAMapSizeTheFirstTileIsTheMosaic)
{
    CTestDoc doc;
    doc.SetCaptureSettings({.BPP = 24});
    doc.m_rcRegion = CRect(0, 0, 80, 60);
    doc.PasteTile(SolidBitmap(80, 60, 0x00123456).get());
    ASSERT_TRUE(doc.m_image.IsValid());
    EXPECT_EQ(doc.m_image.GetWidth(), 80);
    EXPECT_EQ(doc.m_image.GetHeight(), 60);
    EXPECT_EQ(MosaicPixel(doc.m_image, 79, 59), 0x00123456u);
}

TEST(PasteTile, ARegionPartlyOffScreenGivesSmallerTilesThatNoLongerAbut)
{
    // The region reaches 100 pixels beyond the screen's left edge; the window (and the map in
    // it) starts there too, so the grab starts 100 map columns in.
    const CRect region(-100, 0, 700, 600);
    CaptureRig rig(std::make_unique<CPatternMapPicture>(2000, 1500, MapColours(8)), region, 8, ScreenSize{1920, 1200});
    rig.doc.m_nMapWidth = 2000;
    rig.doc.m_nMapHeight = 1500;
    rig.OpenStartPage();
    rig.doc.Snap();
    // Tile 700 wide: keeps [0, 700 - 80) at column 0, showing map columns 100 onwards.
    EXPECT_EQ(MosaicPixel(rig.doc.m_image, 0, 0), rig.picture->GetPixel(100, 0));
    EXPECT_EQ(MosaicPixel(rig.doc.m_image, 619, 300), rig.picture->GetPixel(719, 300));
    EXPECT_EQ(MosaicPixel(rig.doc.m_image, 620, 300), 0u);
}

// --- PrepareMosaic ---

TEST(PrepareMosaic, NothingWithoutBothTotals)
{
    CaptureRig rig(std::make_unique<CPatternMapPicture>(100, 100, MapColours(8)), CRect(0, 0, 80, 60));
    MosaicState state = MosaicState::Ready;
    rig.doc.m_nMapWidth = 2000;
    EXPECT_EQ(rig.doc.PrepareMosaic(&state), 0);
    EXPECT_EQ(state, MosaicState::NoMapSize);
    EXPECT_FALSE(rig.doc.m_image.IsValid());
    EXPECT_EQ(rig.desktop->GetGrabCount(), 0);
}

TEST(PrepareMosaic, BlackCanvasAtTheSettingsDepthWithTheSeedPixelInTheMiddle)
{
    for (int bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(bpp);
        CaptureRig rig(std::make_unique<CPatternMapPicture>(100, 100, MapColours(8)), CRect(200, 200, 280, 260), bpp);
        rig.doc.m_nMapWidth = 2001;
        rig.doc.m_nMapHeight = 1500;
        MosaicState state = MosaicState::NoMapSize;
        EXPECT_EQ(rig.doc.PrepareMosaic(&state), 1);
        EXPECT_EQ(state, MosaicState::Ready);
        ASSERT_TRUE(rig.doc.m_image.IsValid());
        EXPECT_EQ(rig.doc.m_image.GetWidth(), 2001);
        EXPECT_EQ(rig.doc.m_image.GetHeight(), 1500);
        EXPECT_EQ(rig.doc.m_image.GetBpp(), std::uint32_t(bpp));
        EXPECT_FALSE(rig.doc.IsModified());
        // The seed is the screen's top-left pixel, converted as a tile is.
        CxImage seed;
        const std::uint32_t desktop = CSimDesktop::DesktopPixel(0, 0);
        seed.CreateFromBitmap(reinterpret_cast<const std::uint8_t*>(&desktop), 1, 1, 4, 32, true);
        if (bpp < 24)
            seed.DecreaseBpp(std::uint32_t(bpp), true, nullptr, 0);
        EXPECT_EQ(MosaicPixel(rig.doc.m_image, 1000, 749), PackColor(seed.GetPixelColor(0, 0)));
        EXPECT_EQ(MosaicPixel(rig.doc.m_image, 1001, 749), 0u);
        EXPECT_EQ(MosaicPixel(rig.doc.m_image, 0, 0), 0u);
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
        rig.doc.m_image.Create(400, 300, 4);
        rig.doc.m_image.SetPalette(StandardPalette(4), 16);
        rig.doc.m_image.SetPixelIndex(0, 299, 9);
        rig.doc.m_image.SetPixelIndex(200, 299 - 150, 5);
        const std::uint8_t* before = rig.doc.m_image.GetBits(0);
        rig.doc.m_nMapWidth = c.W;
        rig.doc.m_nMapHeight = c.H;
        MosaicState state = MosaicState::NoMapSize;
        EXPECT_EQ(rig.doc.PrepareMosaic(&state), 1);
        EXPECT_EQ(state, MosaicState::Ready);
        ASSERT_EQ(rig.doc.m_image.GetWidth(), c.W);
        ASSERT_EQ(rig.doc.m_image.GetHeight(), c.H);
        EXPECT_EQ(rig.doc.m_image.GetBpp(), 4u);
        EXPECT_EQ(rig.doc.m_image.GetPixelIndex(c.centreX, c.H - 1 - c.centreY), 5);
        const int cornerX = c.centreX - 200, cornerY = c.centreY - 150;
        if (c.cornerKept)
            EXPECT_EQ(rig.doc.m_image.GetPixelIndex(cornerX, c.H - 1 - cornerY), 9);
        if (c.W == 400 && c.H == 300)
            EXPECT_EQ(rig.doc.m_image.GetBits(0), before) << "an equal mosaic is not copied";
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
        rig.doc.m_nMapWidth = W;
        rig.doc.m_nMapHeight = H;
        ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
        rig.AutoCapture();
        rig.doc.m_nMode = CaptureMode::Idle;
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
        rig.doc.m_nMapWidth = -500;
        rig.doc.m_nMapHeight = 300;
        MosaicState state = MosaicState::Ready;
        EXPECT_EQ(rig.doc.PrepareMosaic(&state), 1);
        EXPECT_EQ(state, MosaicState::Unusable);
    }
    {
        CaptureRig rig(std::make_unique<CPatternMapPicture>(100, 100, MapColours(8)), CRect(0, 0, 80, 60));
        rig.desktop->SetGrabRefused(true);
        rig.doc.m_nMapWidth = 500;
        rig.doc.m_nMapHeight = 300;
        MosaicState state = MosaicState::Ready;
        EXPECT_EQ(rig.doc.PrepareMosaic(&state), 1);
        EXPECT_EQ(state, MosaicState::Unusable);
        EXPECT_FALSE(rig.doc.m_image.IsValid());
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
    CaptureRig rig(std::make_unique<CPatternMapPicture>(100, 100, MapColours(24)), CRect(0, 0, 80, 60), 24);
    rig.doc.m_nMapWidth = 60000;
    rig.doc.m_nMapHeight = 60000; // 10.8 GB at 24 bits
    MosaicState state = MosaicState::Ready;
    int result = 0;
    {
        AddressSpaceLimit limit(rlim_t(4) << 30);
        ASSERT_TRUE(limit.ok());
        result = rig.doc.PrepareMosaic(&state);
    }
    EXPECT_EQ(result, 1); // the 0/1 result stays what it always was
    EXPECT_EQ(state, MosaicState::OutOfMemory);
    // The seed pixel alone is left; a capture into it would drop every tile.
    EXPECT_EQ(rig.doc.m_image.GetWidth(), 1);
}

TEST(PrepareMosaic, SixtyThousandSquareMapNeedsNoMoreThanItTouches)
{
    // 3.6 GB of 8-bit mosaic: row offsets beyond 32 bits. Reserved, not touched: only the tile
    // pasted at the bottom-right corner costs memory.
    const int W = 60000, H = 60000;
    CaptureRig rig(std::make_unique<CPatternMapPicture>(W, H, MapColours(8)), CRect(100, 100, 900, 700), 8);
    rig.doc.m_nMapWidth = W;
    rig.doc.m_nMapHeight = H;
    ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
    rig.doc.m_nPosX = W - 800;
    rig.doc.m_nPosY = H - 600;
    rig.desktop->SetOffset(W - 800, H - 600);
    rig.doc.Snap();
    // Last steps 320 and 360: the tile keeps columns [W - 400, W) and rows [H - 420, H).
    for (auto [x, y] : {std::pair{W - 1, H - 1}, std::pair{W - 400, H - 420}, std::pair{W - 321, H - 123}})
        EXPECT_EQ(MosaicPixel(rig.doc.m_image, x, y), rig.picture->GetPixel(x, y)) << x << "," << y;
    EXPECT_EQ(MosaicPixel(rig.doc.m_image, W - 401, H - 1), 0u);
    EXPECT_EQ(MosaicPixel(rig.doc.m_image, W - 1, H - 421), 0u);
    EXPECT_TRUE(rig.doc.IsCaptureComplete());
    rig.doc.DeleteContents();
    EXPECT_EQ(MosaicPixel(rig.doc.m_image, W - 1, H - 1), 0u);
    EXPECT_EQ(rig.doc.m_image.GetWidth(), W);
}

// --- Life cycle ---

struct CountingView : IDocumentView {
    std::vector<int> hints;
    void OnUpdate(int nHint) override { hints.push_back(nHint); }
};

TEST(CaptureDocument, DeleteContentsResetsTheCaptureAndBlacksOutTheMosaic)
{
    CaptureRig rig(std::make_unique<CPatternMapPicture>(2000, 1500, MapColours(8)), CRect(10, 10, 810, 610));
    CTestDoc& doc = rig.doc;
    doc.m_nMapWidth = 2000;
    doc.m_nMapHeight = 1500;
    rig.OpenStartPage();
    doc.Snap();
    doc.m_fZoom = 4.0f;
    doc.m_nPosX = 640;
    doc.m_nPosY = 480;
    doc.m_nDirection = 3;
    doc.m_nPendingDir = 2;
    doc.m_nAutoState = AutoCaptureState::Running;
    ASSERT_TRUE(doc.IsModified());
    ASSERT_NE(MosaicPixel(doc.m_image, 5, 5), 0u);

    doc.DeleteContents();
    EXPECT_EQ(doc.m_nPosX, 0);
    EXPECT_EQ(doc.m_nPosY, 0);
    EXPECT_EQ(doc.m_nDirection, 1);
    EXPECT_EQ(doc.m_nPendingDir, 0);
    EXPECT_EQ(doc.GetCaptureMode(), 0);
    EXPECT_EQ(doc.GetAutoState(), AutoCaptureState::Stopped);
    EXPECT_FALSE(doc.IsModified());
    // Kept: region, totals, zoom, the mosaic's size and depth.
    EXPECT_EQ(doc.m_rcRegion, CRect(10, 10, 810, 610));
    EXPECT_EQ(doc.m_nMapWidth, 2000);
    EXPECT_EQ(doc.m_nMapHeight, 1500);
    EXPECT_EQ(doc.m_fZoom, 4.0f);
    EXPECT_EQ(doc.m_image.GetWidth(), 2000);
    EXPECT_EQ(doc.m_image.GetBpp(), 8u);
    std::size_t nonzero = 0;
    for (std::int64_t y = 0; y < doc.m_image.GetHeight(); ++y) {
        const std::uint8_t* row = doc.m_image.GetBits(y);
        nonzero += std::count_if(row, row + doc.m_image.GetEffWidth(), [](std::uint8_t b) { return b != 0; });
    }
    EXPECT_EQ(nonzero, 0u);
}

TEST(CaptureDocument, NewDocumentResetsEveryFieldAndFreesTheMosaic)
{
    CTestDoc doc;
    doc.m_image.Create(30, 20, 8);
    doc.m_image.SetPixelIndex(3, 3, 77);
    doc.m_fZoom = 0.25f;
    doc.m_nMode = CaptureMode::MeasuringHeight;
    doc.m_nMapWidth = 5;
    doc.m_nMapHeight = 6;
    doc.m_nPendingDir = 1;
    doc.m_nDirection = 7;
    doc.m_nPosX = 8;
    doc.m_nPosY = 9;
    doc.m_nAutoState = AutoCaptureState::Running;
    doc.m_rcRegion = CRect(1, 2, 3, 4);
    doc.SetModifiedFlag();
    doc.SetPathName("/tmp/somewhere/old.tif");

    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_fZoom, 1.0f);
    EXPECT_EQ(doc.GetCaptureMode(), 0);
    EXPECT_EQ(doc.m_nMapWidth, 0);
    EXPECT_EQ(doc.m_nMapHeight, 0);
    EXPECT_EQ(doc.m_nPendingDir, 0);
    EXPECT_EQ(doc.m_nDirection, 1);
    EXPECT_EQ(doc.m_nPosX, 0);
    EXPECT_EQ(doc.m_nPosY, 0);
    EXPECT_EQ(doc.GetAutoState(), AutoCaptureState::Stopped);
    EXPECT_TRUE(doc.m_rcRegion.IsRectEmpty());
    EXPECT_EQ(doc.m_rcRegion, CRect());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_FALSE(doc.m_image.IsValid());
}

TEST(CaptureDocument, SaveClearsTheModifiedFlagOnlyWhenItWorked)
{
    CTestDoc doc;
    doc.m_image.Create(40, 30, 8);
    doc.m_image.SetPalette(StandardPalette(8), 256);
    doc.SetModifiedFlag();
    EXPECT_FALSE(doc.OnSaveDocument("/nonexistent-folder-of-tilmak/x.tif"));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_STRNE(doc.m_image.GetLastError(), "");

    TempFile file("save.tif");
    EXPECT_TRUE(doc.OnSaveDocument(file.path));
    EXPECT_FALSE(doc.IsModified());
    TiffPixels back;
    ASSERT_TRUE(ReadTiff(file.path, back));
    EXPECT_EQ(back.width, 40);
}

TEST(CaptureDocument, OpenReadsNothingAndCloseFreesTheMosaic)
{
    CTestDoc doc;
    doc.m_image.Create(40, 30, 8);
    doc.m_nPosX = 5;
    doc.SetModifiedFlag();
    TempFile file("open.tif");
    std::ofstream(file.path) << "not a picture";
    ASSERT_TRUE(doc.OnOpenDocument(file.path));
    EXPECT_EQ(doc.m_nPosX, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), file.path.substr(file.path.rfind('/') + 1));
    EXPECT_EQ(doc.m_image.GetWidth(), 40);
    EXPECT_FALSE(doc.OnOpenDocument("/nonexistent-folder-of-tilmak/x.tif"));

    doc.OnCloseDocument();
    EXPECT_FALSE(doc.m_image.IsValid());
}

TEST(CaptureDocument, ZoomStaysBetweenASixteenthAndSixteenAndTellsTheViews)
{
    CTestDoc doc;
    CountingView view;
    doc.AddView(&view);
    for (int i = 0; i < 6; ++i)
        doc.OnViewZoomIn();
    EXPECT_EQ(doc.m_fZoom, 16.0f);
    EXPECT_EQ(view.hints, std::vector<int>(4, kHintZoomChanged));
    view.hints.clear();
    for (int i = 0; i < 10; ++i)
        doc.OnViewZoomOut();
    EXPECT_EQ(doc.m_fZoom, 0.0625f);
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
