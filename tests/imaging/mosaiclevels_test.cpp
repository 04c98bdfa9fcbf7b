// Reduced levels: built from an image, followed through writes to parts of it (rectangles at odd
// places, so a wrong rounding at a level's edge or a wrong nibble or bit shows), cleared with it,
// and disowned when the image is made anew.
#include <gtest/gtest.h>

#include "levelcheck.h"
#include "testimages.h"

namespace {

// Random bytes in every row, padding included, and a palette for the palette depths.
CxImage RandomImage(std::int64_t w, std::int64_t h, std::uint32_t bpp, std::uint64_t seed)
{
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, bpp));
    TestRng rng(seed);
    for (std::int64_t y = 0; y < h; ++y) {
        std::uint8_t* row = img.GetBits(y);
        for (std::size_t i = 0; i < img.GetEffWidth(); ++i)
            row[i] = rng.Byte();
    }
    return img;
}

// Writes new random pixels into [left, right) x [top, bottom), top-down.
void Scribble(CxImage& img, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
              std::uint64_t seed)
{
    TestRng rng(seed);
    for (std::int64_t y = top; y < bottom; ++y) {
        std::uint8_t* row = img.GetBits(img.GetHeight() - 1 - y);
        for (std::int64_t x = left; x < right; ++x) {
            if (img.GetBpp() == 24) {
                row[x * 3] = rng.Byte();
                row[x * 3 + 1] = rng.Byte();
                row[x * 3 + 2] = rng.Byte();
            } else {
                SetRowIndex(row, x, img.GetBpp(), rng.Byte());
            }
        }
    }
}

constexpr std::uint32_t kDepths[] = {1, 4, 8, 24};

} // namespace

TEST(MosaicLevels, EveryLevelPixelIsTheImagePixelItStandsFor)
{
    struct Case {
        std::int64_t w, h, fitW, fitH;
        int levels;
    };
    const Case cases[] = {
        {67, 45, 8, 8, 4},      // odd sizes all the way down: 34, 17, 9, 5
        {64, 32, 16, 16, 2},    // even
        {129, 7, 40, 100, 2},   // wide and short: the height runs out to one row
        {33, 300, 100, 100, 2}, // a side of one pixel at the last level
        {20, 10, 20, 10, 0},    // fits already: no levels
        {1000, 3, 1, 1, 10},    // down to a single pixel
    };
    for (const std::uint32_t bpp : kDepths) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << c.w << "x" << c.h);
            const CxImage img = RandomImage(c.w, c.h, bpp, bpp * 131 + std::uint64_t(c.w));
            CMosaicLevels levels;
            ASSERT_TRUE(levels.Build(img, c.fitW, c.fitH));
            EXPECT_EQ(levels.GetLevelCount(), c.levels);
            EXPECT_TRUE(levels.Matches(img));
            EXPECT_EQ(LevelMismatches(img, levels), 0);
            const PixelPlane last = c.levels ? levels.GetLevel(c.levels) : PlaneOf(img);
            EXPECT_TRUE(last.nWidth <= c.fitW && last.nHeight <= c.fitH);
        }
    }
}

TEST(MosaicLevels, UpdateFollowsWritesToAnyRectangle)
{
    // Rectangles with odd and even edges, one pixel ones, at the far edges, and beyond the image
    // (clamped).
    struct Rect {
        std::int64_t left, top, right, bottom;
    };
    const Rect rects[] = {
        {0, 0, 10, 10},  {3, 5, 4, 6},    {1, 1, 66, 44},   {17, 9, 40, 33}, {66, 44, 67, 45},
        {60, 0, 67, 45}, {-5, -5, 3, 70}, {31, 30, 33, 31}, {8, 16, 24, 17},
    };
    for (const std::uint32_t bpp : kDepths) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        CxImage img = RandomImage(67, 45, bpp, bpp);
        CMosaicLevels levels;
        ASSERT_TRUE(levels.Build(img, 4, 4));
        std::uint64_t seed = 1;
        for (const Rect& r : rects) {
            SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " to " << r.right << "," << r.bottom);
            Scribble(img, std::max<std::int64_t>(r.left, 0), std::max<std::int64_t>(r.top, 0),
                     std::min<std::int64_t>(r.right, 67), std::min<std::int64_t>(r.bottom, 45), ++seed);
            levels.Update(img, r.left, r.top, r.right, r.bottom);
            EXPECT_EQ(LevelMismatches(img, levels), 0);
        }
    }
}

TEST(MosaicLevels, AllocatedBlackClearedWithTheImageAndDisownedWhenItIsMadeAnew)
{
    CxImage img;
    ASSERT_TRUE(img.Create(3000, 2000, 8));
    CMosaicLevels levels;
    ASSERT_TRUE(levels.Allocate(img, 100, 100));
    EXPECT_EQ(levels.GetLevelCount(), 5);
    EXPECT_EQ(LevelMismatches(img, levels), 0) << "a black image has black levels";
    // At most a third of the image, as the halvings add up to.
    EXPECT_LE(levels.GetBytes() * 3, img.GetSize());

    Scribble(img, 100, 200, 900, 700, 5);
    levels.Update(img, 100, 200, 900, 700);
    EXPECT_EQ(LevelMismatches(img, levels), 0);
    img.Clear(0);
    levels.Clear();
    EXPECT_EQ(LevelMismatches(img, levels), 0);

    CxImage other = RandomImage(3000, 2000, 8, 9);
    EXPECT_FALSE(levels.Matches(other)) << "another image of the same size";
    ASSERT_TRUE(img.Create(3000, 2000, 4));
    EXPECT_FALSE(levels.Matches(img)) << "the image made anew";
    levels.Update(img, 0, 0, 3000, 2000); // ignored, must not write into a stranger's pixels
    levels.Reset();
    EXPECT_EQ(levels.GetLevelCount(), 0);
    EXPECT_FALSE(levels.Matches(img));
}
