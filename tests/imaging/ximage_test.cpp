// The image object: creation, grabbed bitmaps, crop, expand, mixing and pixel access.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "imaging/palettes.h"
#include "imaging/ximage.h"
#include "testimages.h"

namespace {

RGBQUAD Rgb(int r, int g, int b)
{
    return RGBQUAD{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 0};
}

CxImage Standard8(std::int64_t w, std::int64_t h)
{
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, 8));
    img.SetPalette(StandardPalette(8), 256);
    return img;
}

// Reads a picture top-down as indices (palette) or packed 0xRRGGBB (24 bits).
std::vector<std::uint32_t> TopDown(const CxImage& img)
{
    std::vector<std::uint32_t> out;
    for (std::int64_t t = 0; t < img.GetHeight(); ++t)
        for (std::int64_t x = 0; x < img.GetWidth(); ++x) {
            const std::int64_t y = img.GetHeight() - 1 - t;
            if (img.GetBpp() == 24) {
                const RGBQUAD c = img.GetPixelColor(x, y);
                out.push_back((std::uint32_t(c.rgbRed) << 16) | (std::uint32_t(c.rgbGreen) << 8) | c.rgbBlue);
            } else {
                out.push_back(img.GetPixelIndex(x, y));
            }
        }
    return out;
}

} // namespace

TEST(CxImageBasics, NewImageIsEmptyWithBlackTransparentColour)
{
    CxImage img;
    EXPECT_FALSE(img.IsValid());
    EXPECT_EQ(img.GetWidth(), 0);
    EXPECT_EQ(img.GetTransIndex(), -1);
    EXPECT_EQ(img.GetTransColor(), (RGBQUAD{0, 0, 0, 0}));
    EXPECT_EQ(img.GetXDPI(), 96);
    EXPECT_EQ(img.GetYDPI(), 96);
}

TEST(CxImageBasics, CreateGivesZeroedPaddedRowsForEveryDepth)
{
    struct Case {
        std::int64_t w, h;
        std::uint32_t bpp;
        std::size_t stride;
    };
    const Case cases[] = {{1, 1, 1, 4}, {33, 2, 1, 8}, {7, 3, 4, 4},   {9, 1, 4, 8},
                          {5, 5, 8, 8}, {1, 7, 24, 4}, {3, 2, 24, 12}, {1001, 3, 24, 3004}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "@" << c.bpp);
        CxImage img;
        ASSERT_TRUE(img.Create(c.w, c.h, c.bpp));
        EXPECT_EQ(img.GetEffWidth(), c.stride);
        EXPECT_EQ(img.GetNumColors(), c.bpp <= 8 ? (1u << c.bpp) : 0u);
        for (std::size_t i = 0; i < img.GetSize(); ++i)
            ASSERT_EQ(img.GetBits()[i], 0);
    }
}

TEST(CxImageBasics, HugeBlackCanvasIsReadyWithoutTouchingItsMemory)
{
    // 400 MB: touching it would take far longer than the bound here, and show in resident memory.
    const auto start = std::chrono::steady_clock::now();
    CxImage img;
    ASSERT_TRUE(img.Create(20000, 20000, 8));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(ms.count(), 200);
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    EXPECT_LT(ru.ru_maxrss, 300 * 1024) << "kB resident";
    EXPECT_EQ(img.GetPixelIndex(19999, 19999), 0);
    img.SetPixelIndex(12345, 6789, 7);
    EXPECT_EQ(img.GetPixelIndex(12345, 6789), 7);
    img.Clear(0);
    EXPECT_EQ(img.GetPixelIndex(12345, 6789), 0);
    img.Clear(3);
    EXPECT_EQ(img.GetPixelIndex(0, 0), 3);
}

TEST(CxImageBasics, ImpossibleSizesFailWithAnErrorText)
{
    struct Case {
        std::int64_t w, h;
        std::uint32_t bpp;
    };
    const Case cases[] = {{0, 10, 8},
                          {10, 0, 8},
                          {-5, 10, 24},
                          {10, 10, 7},
                          {3000000000LL, 1, 8},
                          // ~12 TB: more than any machine here can map.
                          {2000000, 2000000, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "@" << c.bpp);
        CxImage img;
        ASSERT_TRUE(img.Create(4, 4, 8));
        EXPECT_FALSE(img.Create(c.w, c.h, c.bpp));
        EXPECT_STRNE(img.GetLastError(), "");
        // A failed Create leaves the old image as it was.
        EXPECT_TRUE(img.IsValid());
        EXPECT_EQ(img.GetWidth(), 4);
    }
}

TEST(CxImageBasics, CopiesAreDeepAndMovesEmptyTheSource)
{
    CxImage a = MakePhotoLike(13, 7, 1);
    CxImage b = a;
    EXPECT_EQ(TopDown(a), TopDown(b));
    b.SetPixelColor(0, 0, Rgb(1, 2, 3));
    EXPECT_NE(TopDown(a), TopDown(b));
    CxImage c = std::move(b);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(c.GetPixelColor(0, 0), Rgb(1, 2, 3));
}

TEST(CxImageFromBitmap, TopDownPixelsBecomeBottomUp24Bit)
{
    // 3 x 2 picture, top row red green blue, bottom row white gray black.
    const std::uint32_t rgb[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x808080, 0x000000}};
    for (std::uint32_t bpp : {32u, 24u}) {
        SCOPED_TRACE(bpp);
        const std::size_t stride = bpp == 32 ? 16 : 12; // padded beyond 3 pixels on purpose
        std::vector<std::uint8_t> buf(stride * 2, 0xAA);
        for (int t = 0; t < 2; ++t)
            for (int x = 0; x < 3; ++x) {
                std::uint8_t* p = buf.data() + t * stride + x * (bpp / 8);
                p[0] = rgb[t][x] & 0xFF;
                p[1] = (rgb[t][x] >> 8) & 0xFF;
                p[2] = (rgb[t][x] >> 16) & 0xFF;
            }
        CxImage img;
        ASSERT_TRUE(img.CreateFromBitmap(buf.data(), 3, 2, stride, bpp));
        EXPECT_EQ(img.GetBpp(), 24u);
        EXPECT_EQ(TopDown(img), (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0}));
        EXPECT_EQ(img.GetPixelColor(0, 1), Rgb(255, 0, 0)); // row 1 is the top row
    }
}

TEST(CxImageFromBitmap, WideRowsKeepEveryPixel)
{
    // Widths around the eight-pixel steps of the fast row copy, and a padded stride.
    for (std::int64_t w : {1, 8, 10, 11, 12, 19, 64, 1921}) {
        SCOPED_TRACE(w);
        const std::int64_t h = 3;
        const std::size_t stride = static_cast<std::size_t>(w) * 4 + 8;
        std::vector<std::uint8_t> buf(stride * h);
        TestRng rng(static_cast<std::uint64_t>(w));
        for (auto& b : buf)
            b = rng.Byte();
        CxImage img;
        ASSERT_TRUE(img.CreateFromBitmap(buf.data(), w, h, stride, 32));
        for (std::int64_t t = 0; t < h; ++t)
            for (std::int64_t x = 0; x < w; ++x) {
                const std::uint8_t* p = buf.data() + t * stride + x * 4;
                ASSERT_EQ(img.GetPixelColor(x, h - 1 - t), (RGBQUAD{p[0], p[1], p[2], 0})) << x << "," << t;
            }
    }
}

TEST(CxImageFromBitmap, SixteenBitPixelsWidenToFullRange)
{
    const std::uint16_t px[3] = {0xF800, 0x07E0, 0xFFFF}; // red, green, white in 5-6-5
    CxImage img;
    ASSERT_TRUE(img.CreateFromBitmap(reinterpret_cast<const std::uint8_t*>(px), 3, 1, 6, 16));
    EXPECT_EQ(TopDown(img), (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0xFFFFFF}));
}

TEST(CxImageFromBitmap, NoBitmapFails)
{
    CxImage img;
    EXPECT_FALSE(img.CreateFromBitmap(nullptr, 10, 10, 40, 32));
    EXPECT_FALSE(img.IsValid());
    std::uint8_t one[4] = {};
    EXPECT_FALSE(img.CreateFromBitmap(one, 1, 1, 4, 8)); // palette bitmaps are not grabbed here
}

TEST(CxImageCrop, KeepsTopDownRectangleClampedToTheImage)
{
    struct Case {
        std::uint32_t bpp;
        std::int64_t l, t, r, b; // asked for
        std::int64_t L, T, R, B; // after clamping
    };
    const Case cases[] = {
        {24, 1, 1, 4, 3, 1, 1, 4, 3}, {8, 0, 0, 9, 5, 0, 0, 9, 5},     {8, 2, 1, 7, 4, 2, 1, 7, 4},
        {4, 1, 0, 6, 3, 1, 0, 6, 3},  {4, 2, 2, 8, 5, 2, 2, 8, 5},     {1, 3, 1, 8, 4, 3, 1, 8, 4},
        {1, 0, 0, 9, 5, 0, 0, 9, 5},  {8, -3, -2, 20, 20, 0, 0, 9, 5}, {1, 8, 4, 99, 99, 8, 4, 9, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bpp " << c.bpp << " rect " << c.l << "," << c.t << "," << c.r << ","
                                        << c.b);
        CxImage src = MakePhotoLike(9, 5, 7);
        if (c.bpp < 24) {
            ASSERT_TRUE(src.DecreaseBpp(c.bpp, true));
        }
        const std::vector<std::uint32_t> all = TopDown(src);
        for (bool toTarget : {false, true}) {
            CxImage img = src, target;
            ASSERT_TRUE(img.Crop(c.l, c.t, c.r, c.b, toTarget ? &target : nullptr));
            const CxImage& out = toTarget ? target : img;
            if (toTarget) {
                EXPECT_EQ(TopDown(img), all); // the source stays whole
            }
            ASSERT_EQ(out.GetWidth(), c.R - c.L);
            ASSERT_EQ(out.GetHeight(), c.B - c.T);
            std::vector<std::uint32_t> want;
            for (std::int64_t t = c.T; t < c.B; ++t)
                for (std::int64_t x = c.L; x < c.R; ++x)
                    want.push_back(all[t * 9 + x]);
            EXPECT_EQ(TopDown(out), want);
            EXPECT_EQ(out.GetNumColors(), src.GetNumColors());
        }
    }
}

TEST(CxImageCrop, EmptyRectangleFailsAndKeepsTheImage)
{
    CxImage img = MakePhotoLike(6, 4, 2);
    EXPECT_FALSE(img.Crop(3, 1, 3, 4));
    EXPECT_FALSE(img.Crop(0, 2, 6, 1));
    EXPECT_FALSE(img.Crop(10, 0, 20, 4)); // entirely outside, clamps to nothing
    EXPECT_EQ(img.GetWidth(), 6);
    CxImage none;
    EXPECT_FALSE(none.Crop(0, 0, 1, 1));
}

TEST(CxImageExpand, CentresOldPixelsWithHalvesTruncated)
{
    for (std::uint32_t bpp : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE(bpp);
        CxImage img = MakePhotoLike(3, 2, 5);
        if (bpp < 24) {
            ASSERT_TRUE(img.DecreaseBpp(bpp, false));
        }
        const std::vector<std::uint32_t> old = TopDown(img);
        ASSERT_TRUE(img.Expand(8, 7, RGBQUAD{0, 0, 0, 0}));
        ASSERT_EQ(img.GetWidth(), 8);
        ASSERT_EQ(img.GetHeight(), 7);
        const std::vector<std::uint32_t> now = TopDown(img);
        // Left offset (8 - 3) / 2 = 2, top offset (7 - 2) / 2 = 2.
        for (int t = 0; t < 7; ++t)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x < 5 && t >= 2 && t < 4;
                EXPECT_EQ(now[t * 8 + x], inside ? old[(t - 2) * 3 + (x - 2)] : 0u) << x << "," << t;
            }
    }
}

TEST(CxImageExpand, FillsWithTheNearestPaletteIndexOfTheCanvasColour)
{
    CxImage img = Standard8(2, 2);
    img.SetPixelIndex(0, 0, 5);
    ASSERT_TRUE(img.Expand(5, 4, Rgb(0xFF, 0, 1))); // nearest is pure red, 249
    EXPECT_EQ(img.GetPixelIndex(4, 3), 249);
    EXPECT_EQ(img.GetPixelIndex(1, 1), 5); // old bottom-left, moved by (1, 1)
    CxImage rgb = MakePhotoLike(1, 1, 3);
    ASSERT_TRUE(rgb.Expand(3, 3, Rgb(10, 20, 30)));
    EXPECT_EQ(rgb.GetPixelColor(0, 0), Rgb(10, 20, 30));
}

TEST(CxImageExpand, SmallerSizeOrNoPixelsFail)
{
    CxImage img = Standard8(4, 4);
    EXPECT_FALSE(img.Expand(3, 10, Rgb(0, 0, 0)));
    EXPECT_FALSE(img.Expand(10, 3, Rgb(0, 0, 0)));
    EXPECT_EQ(img.GetWidth(), 4);
    CxImage target;
    EXPECT_TRUE(img.Expand(4, 4, Rgb(0, 0, 0), &target));
    EXPECT_EQ(target.GetWidth(), 4);
    CxImage none;
    EXPECT_FALSE(none.Expand(1, 1, Rgb(0, 0, 0)));
}

TEST(CxImageMix, BlackIsNotCopiedAndOutsidePixelsAreDropped)
{
    for (std::uint32_t bpp : {1u, 4u, 8u, 24u}) {
        SCOPED_TRACE(bpp);
        CxImage dst = MakePhotoLike(10, 8, 11), src = MakePhotoLike(4, 3, 12);
        if (bpp < 24) {
            ASSERT_TRUE(dst.DecreaseBpp(bpp, true));
            ASSERT_TRUE(src.DecreaseBpp(bpp, true));
        }
        src.SetPixelColor(1, 1, Rgb(0, 0, 0));
        for (auto [x, y] : {std::pair{3, 2}, std::pair{-2, -1}, std::pair{8, 6}, std::pair{20, 20}}) {
            SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
            CxImage out = dst;
            ASSERT_TRUE(out.MixFrom(src, x, y));
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 10; ++i) {
                    const int si = i - x, sj = j - y;
                    const bool covered = si >= 0 && si < 4 && sj >= 0 && sj < 3;
                    const RGBQUAD s = src.GetPixelColor(si, sj);
                    const RGBQUAD want = covered && !(s == Rgb(0, 0, 0)) ? s : dst.GetPixelColor(i, j);
                    ASSERT_EQ(out.GetPixelColor(i, j), want) << i << "," << j;
                }
        }
    }
}

TEST(CxImageMix, PalettesAreMappedOncePerColourToTheNearestIndex)
{
    // A source with a palette of its own into the standard 8-bit mosaic.
    CxImage src;
    ASSERT_TRUE(src.Create(4, 1, 4));
    RGBQUAD pal[16] = {};
    pal[1] = Rgb(0xFF, 0, 0);       // exact: 249
    pal[2] = Rgb(0xFE, 0, 1);       // nearest: 40 (FE0000)
    pal[3] = Rgb(0x80, 0x80, 0x80); // 248
    src.SetPalette(pal, 16);
    for (int i = 0; i < 4; ++i)
        src.SetPixelIndex(i, 0, std::uint8_t(i));
    CxImage dst = Standard8(4, 1);
    dst.Clear(7);
    ASSERT_TRUE(dst.MixFrom(src, 0, 0));
    EXPECT_EQ(dst.GetPixelIndex(0, 0), 7); // index 0 is black: transparent
    EXPECT_EQ(dst.GetPixelIndex(1, 0), 249);
    EXPECT_EQ(dst.GetPixelIndex(2, 0), 40);
    EXPECT_EQ(dst.GetPixelIndex(3, 0), 248);

    // A 24-bit source into a palette image and a palette source into a 24-bit image.
    CxImage rgb = MakePhotoLike(5, 4, 21), pal8 = Standard8(5, 4);
    ASSERT_TRUE(pal8.MixFrom(rgb, 0, 0));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 5; ++i) {
            const RGBQUAD c = rgb.GetPixelColor(i, j);
            EXPECT_EQ(pal8.GetPixelIndex(i, j),
                      NearestIndexScan(StandardPalette(8), 256, c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
    CxImage back;
    ASSERT_TRUE(back.Create(5, 4, 24));
    ASSERT_TRUE(back.MixFrom(pal8, 0, 0));
    EXPECT_EQ(back.GetPixelColor(2, 3), StandardPalette(8)[pal8.GetPixelIndex(2, 3)]);
}

TEST(CxImageMix, ATransparentColourWithAFourthByteSkipsNothing)
{
    CxImage dst = Standard8(2, 1), src = Standard8(2, 1);
    dst.Clear(9);
    src.SetTransColor(RGBQUAD{0, 0, 0, 1});
    ASSERT_TRUE(dst.MixFrom(src, 0, 0));
    EXPECT_EQ(dst.GetPixelIndex(0, 0), 0);
}

TEST(CxImagePixels, NearestIndexRememberesTheLastColourAndFollowsPaletteChanges)
{
    CxImage img = Standard8(1, 1);
    EXPECT_EQ(img.GetNearestIndex(Rgb(0xFF, 0, 0)), 249);
    img.SetPaletteColor(3, Rgb(0xFF, 0, 0)); // now an earlier exact match exists
    EXPECT_EQ(img.GetNearestIndex(Rgb(0xFF, 0, 0)), 3);
    // Reads and writes outside the image do nothing.
    img.SetPixelIndex(5, 5, 1);
    EXPECT_EQ(img.GetPixelIndex(-1, 0), 0);
    EXPECT_EQ(img.GetPixelColor(0, 9), (RGBQUAD{0, 0, 0, 0}));
}
