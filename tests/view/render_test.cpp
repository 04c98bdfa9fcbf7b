// The renderer against the plain rule: screen pixel (X, Y) of a picture scaled to W x H shows the
// mosaic pixel (X * w / W, Y * h / H), counted from the top, whatever the depth and however the
// rows are stored. At a zoom that is a power of two the rule is the mosaic pixel the screen pixel
// falls on, (X / zoom, Y / zoom), read from the reduced levels or the mosaic alike.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/mosaiclevels.h"
#include "imaging/ximage.h"
#include "view/mosaicrender.h"

namespace {

struct Rng {
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 7) {}
    std::uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s >> 16);
    }
};

// A picture of every depth with random pixels and, below 24 bits, a random palette, so a wrong
// row order, column, nibble, bit or palette entry shows.
CxImage MakePicture(std::int64_t w, std::int64_t h, std::uint32_t bpp, std::uint64_t seed)
{
    CxImage img;
    EXPECT_TRUE(img.Create(w, h, bpp));
    Rng rng(seed);
    if (bpp < 24) {
        std::vector<RGBQUAD> pal(std::size_t(1) << bpp);
        for (RGBQUAD& c : pal)
            c = MakeRGB(std::uint8_t(rng.Next()), std::uint8_t(rng.Next()), std::uint8_t(rng.Next()));
        img.SetPalette(pal.data(), std::uint32_t(pal.size()));
    }
    for (std::int64_t y = 0; y < h; ++y) {
        std::uint8_t* row = img.GetBits(y);
        for (std::size_t i = 0; i < img.GetEffWidth(); ++i)
            row[i] = std::uint8_t(rng.Next());
    }
    return img;
}

std::uint32_t Expected(const CxImage& img, std::int64_t sx, std::int64_t syTopDown)
{
    const RGBQUAD c = img.GetPixelColor(sx, img.GetHeight() - 1 - syTopDown);
    return 0xFF000000u | (std::uint32_t(c.rgbRed) << 16) | (std::uint32_t(c.rgbGreen) << 8) | c.rgbBlue;
}

struct Case {
    std::uint32_t bpp;
    std::int64_t scaledW, scaledH; // the picture is 37 x 23
    std::int64_t x0, y0;
    int width, height;
};

} // namespace

TEST(MosaicRenderer, EveryScreenPixelShowsItsNearestMosaicPixel)
{
    constexpr std::int64_t w = 37, h = 23;
    const Case cases[] = {
        // natural size, whole and a part starting inside
        {24, w, h, 0, 0, 37, 23},
        {8, w, h, 0, 0, 37, 23},
        {4, w, h, 0, 0, 37, 23},
        {1, w, h, 0, 0, 37, 23},
        {8, w, h, 5, 3, 20, 11},
        {4, w, h, 3, 2, 31, 9},
        {1, w, h, 9, 1, 17, 20},
        {24, w, h, 36, 22, 1, 1},
        // enlarged 4 and 16 times, and by a size that is no multiple
        {24, w * 4, h * 4, 7, 5, 120, 80},
        {8, w * 16, h * 16, 100, 37, 300, 200},
        {4, w * 4, h * 4, 0, 0, 148, 92},
        {1, w * 16, h * 16, 3, 3, 500, 300},
        {8, 50, 31, 0, 0, 50, 31},
        {1, 50, 31, 13, 4, 30, 20},
        // reduced: a quarter (truncated sizes) and a sixteenth
        {24, w / 4, h / 4, 0, 0, 9, 5},
        {8, w / 4, h / 4, 2, 1, 6, 4},
        {4, w / 4, h / 4, 0, 0, 9, 5},
        {1, w / 4, h / 4, 0, 0, 9, 5},
        {8, 2, 1, 0, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits to " << c.scaledW << "x" << c.scaledH << " at " << c.x0
                                        << "," << c.y0);
        const CxImage img = MakePicture(w, h, c.bpp, c.bpp * 1000 + std::uint64_t(c.scaledW));
        // A stride wider than the rows, with a guard value where nothing may be written.
        const std::ptrdiff_t stride = c.width + 3;
        std::vector<std::uint32_t> out(std::size_t(stride * c.height), 0x12345678u);
        CMosaicRenderer renderer;
        renderer.Render(img, c.scaledW, c.scaledH, c.x0, c.y0, RenderTarget{out.data(), stride, c.width, c.height});
        int mismatches = 0;
        for (int j = 0; j < c.height; ++j) {
            for (int i = 0; i < stride; ++i) {
                const std::uint32_t got = out[std::size_t(j * stride + i)];
                if (i >= c.width) {
                    mismatches += got != 0x12345678u;
                    continue;
                }
                const std::int64_t sx = (c.x0 + i) * w / c.scaledW;
                const std::int64_t sy = (c.y0 + j) * h / c.scaledH;
                if (got != Expected(img, sx, sy) && mismatches++ < 3)
                    ADD_FAILURE() << "pixel " << i << "," << j << " shows " << std::hex << got << " not "
                                  << Expected(img, sx, sy);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(MosaicRenderer, InvalidOrEmptyPictureRendersNothing)
{
    std::vector<std::uint32_t> out(16, 0xABCDEF01u);
    CMosaicRenderer renderer;
    CxImage empty;
    renderer.Render(empty, 4, 4, 0, 0, RenderTarget{out.data(), 4, 4, 4});
    CxImage img = MakePicture(10, 10, 8, 1);
    renderer.Render(img, 0, 4, 0, 0, RenderTarget{out.data(), 4, 4, 4}); // scaled to nothing
    for (std::uint32_t v : out)
        EXPECT_EQ(v, 0xABCDEF01u);
}

TEST(MosaicRenderer, AtPowersOfTwoEveryScreenPixelShowsTheMosaicPixelItFallsOnFromAnyLevel)
{
    // An odd-sized picture, so the levels' last rows and columns stand for a lone pixel each.
    constexpr std::int64_t w = 141, h = 77;
    for (const std::uint32_t bpp : {1u, 4u, 8u, 24u}) {
        const CxImage img = MakePicture(w, h, bpp, bpp * 7 + 1);
        // All the levels down to a few pixels, only the first two, and none at all.
        CMosaicLevels all, two;
        ASSERT_TRUE(all.Build(img, 3, 3));
        ASSERT_TRUE(two.Build(img, 40, 20));
        ASSERT_EQ(two.GetLevelCount(), 2);
        const CMosaicLevels* sets[] = {&all, &two, nullptr};
        for (const CMosaicLevels* pLevels : sets) {
            for (int scaleLog2 = -6; scaleLog2 <= 3; ++scaleLog2) {
                SCOPED_TRACE(testing::Message() << bpp << " bits at 2^" << scaleLog2 << " with "
                                                << (pLevels ? pLevels->GetLevelCount() : 0) << " levels");
                // The whole scaled picture, but a band at the top-left, started inside.
                const std::int64_t sw = scaleLog2 >= 0 ? w << scaleLog2 : w >> -scaleLog2;
                const std::int64_t sh = scaleLog2 >= 0 ? h << scaleLog2 : h >> -scaleLog2;
                if (sw <= 1 || sh <= 1)
                    continue;
                const std::int64_t x0 = sw / 5, y0 = sh / 7;
                const int width = int(std::min<std::int64_t>(sw - x0, 400));
                const int height = int(std::min<std::int64_t>(sh - y0, 300));
                std::vector<std::uint32_t> out(std::size_t(width * height), 0x12345678u);
                CMosaicRenderer renderer;
                renderer.RenderZoomed(img, pLevels, scaleLog2, x0, y0, RenderTarget{out.data(), width, width, height});
                int mismatches = 0;
                for (int j = 0; j < height; ++j)
                    for (int i = 0; i < width; ++i) {
                        const std::int64_t X = x0 + i, Y = y0 + j;
                        const std::int64_t sx = scaleLog2 >= 0 ? X >> scaleLog2 : X << -scaleLog2;
                        const std::int64_t sy = scaleLog2 >= 0 ? Y >> scaleLog2 : Y << -scaleLog2;
                        if (out[std::size_t(j * width + i)] != Expected(img, sx, sy) && mismatches++ < 3)
                            ADD_FAILURE() << "pixel " << i << "," << j;
                    }
                EXPECT_EQ(mismatches, 0);
            }
        }
    }
}
