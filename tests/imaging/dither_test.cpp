// Depth conversion: the fast reduction must equal the plain rule bit for bit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "imaging/palettes.h"
#include "imaging/pixelmemory.h"
#include "imaging/reduce.h"
#include "imaging/ximage.h"
#include "testimages.h"

namespace {

RGBQUAD Rgb(int r, int g, int b)
{
    return RGBQUAD{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 0};
}

// The reduction written the plain way: a working copy of the source, every entry scanned for the
// nearest colour, each spread addition truncated and clamped on its own.
std::vector<std::uint8_t> ReferenceReduce(const CxImage& src, std::uint32_t nbit)
{
    const int w = int(src.GetWidth()), h = int(src.GetHeight());
    const RGBQUAD* pal = StandardPalette(nbit);
    const std::uint32_t n = StandardPaletteSize(nbit);
    std::vector<int> ch(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBQUAD c = src.GetPixelColor(x, y);
            ch[(std::size_t(y) * w + x) * 3 + 0] = c.rgbRed;
            ch[(std::size_t(y) * w + x) * 3 + 1] = c.rgbGreen;
            ch[(std::size_t(y) * w + x) * 3 + 2] = c.rgbBlue;
        }
    auto add = [&](int x, int y, int k, int v) {
        if (x < 0 || x >= w || y >= h)
            return;
        int& c = ch[(std::size_t(y) * w + x) * 3 + k];
        c = std::clamp(c + v, 0, 255);
    };
    std::vector<std::uint8_t> out(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int s[3];
            for (int k = 0; k < 3; ++k)
                s[k] = ch[(std::size_t(y) * w + x) * 3 + k];
            long best = -1;
            std::uint32_t bi = 0;
            for (std::uint32_t i = 0; i < n; ++i) {
                const long d = long(s[0] - pal[i].rgbRed) * (s[0] - pal[i].rgbRed) +
                               long(s[1] - pal[i].rgbGreen) * (s[1] - pal[i].rgbGreen) +
                               long(s[2] - pal[i].rgbBlue) * (s[2] - pal[i].rgbBlue);
                if (best < 0 || d < best) {
                    best = d;
                    bi = i;
                }
                if (d == 0)
                    break;
            }
            out[std::size_t(y) * w + x] = std::uint8_t(bi);
            const int q[3] = {pal[bi].rgbRed, pal[bi].rgbGreen, pal[bi].rgbBlue};
            for (int k = 0; k < 3; ++k) {
                const int e = s[k] - q[k];
                add(x + 1, y, k, e * 7 / 16);
                add(x - 1, y + 1, k, e * 2 / 16);
                add(x, y + 1, k, e * 4 / 16);
                add(x + 1, y + 1, k, e * 1 / 16);
            }
        }
    return out;
}

std::vector<std::uint8_t> Indices(const CxImage& img)
{
    std::vector<std::uint8_t> out;
    for (std::int64_t y = 0; y < img.GetHeight(); ++y)
        for (std::int64_t x = 0; x < img.GetWidth(); ++x)
            out.push_back(img.GetPixelIndex(x, y));
    return out;
}

} // namespace

TEST(Reduction, EqualsThePlainRuleForEveryDepthAndShape)
{
    struct Shape {
        std::int64_t w, h;
    };
    // Widths around the point where the wide kernel takes over (17 and more), heights around the
    // groups of eight rows it works on together.
    const Shape shapes[] = {{1, 1},  {1, 17}, {23, 1}, {2, 2},   {7, 5},    {16, 9},
                            {17, 9}, {18, 8}, {13, 9}, {64, 33}, {101, 47}, {300, 17}};
    for (ReductionKernel kernel : {ReductionKernel::Auto, ReductionKernel::Portable})
        for (std::uint32_t nbit : {1u, 4u, 8u})
            for (const Shape& s : shapes)
                for (int kind = 0; kind < 2; ++kind) {
                    SetReductionKernel(kernel);
                    SCOPED_TRACE(testing::Message()
                                 << (kernel == ReductionKernel::Auto ? "fastest kernel, " : "portable kernel, ") << nbit
                                 << " bits, " << s.w << "x" << s.h << (kind ? " noise" : " photo"));
                    CxImage img = kind ? MakeNoise(s.w, s.h, 77 + s.w) : MakePhotoLike(s.w, s.h, 5 + s.h);
                    const std::vector<std::uint8_t> want = ReferenceReduce(img, nbit);
                    ASSERT_TRUE(img.DecreaseBpp(nbit, true));
                    ASSERT_EQ(img.GetBpp(), nbit);
                    ASSERT_EQ(img.GetNumColors(), 1u << nbit);
                    EXPECT_TRUE(std::equal(img.GetPalette(), img.GetPalette() + (1u << nbit), StandardPalette(nbit)));
                    EXPECT_EQ(Indices(img), want);
                    SetReductionKernel(ReductionKernel::Auto);
                }
}

// The reduction writes its rows over the picture's own (in memory; a picture in a file is written
// anew, as the file may hold a kept capture); every stored byte (row padding included) is the one a
// reduction into new memory gives, from 24 bits and from a palette, for pictures on the heap, in a
// mapping of their own and in a file.
TEST(Reduction, InPlaceWritesWhatNewMemoryGets)
{
    struct Case {
        const char* what;
        std::int64_t w, h;
        std::uint32_t from, to;
        bool file;
    };
    // 4000 x 2800 at 24 bits is past the size from which pixels get a mapping of their own.
    const Case cases[] = {
        {"heap, 24 to 8", 7, 19, 24, 8, false},
        {"heap, 24 to 4", 13, 9, 24, 4, false},
        {"heap, 24 to 1", 45, 33, 24, 1, false},
        {"heap, 8 to 4", 301, 17, 8, 4, false},
        {"heap, 8 to 1", 301, 17, 8, 1, false},
        {"mapping, 24 to 8", 4000, 2800, 24, 8, false},
        {"scratch file, 24 to 1", 4000, 2800, 24, 1, true},
    };
    char folder[] = "/tmp/tilmak-reduce-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPixelScratchFolder(c.file ? folder : "");
        SetPixelFileThreshold(c.file ? 1 : 0);
        CxImage picture = MakeNoise(c.w, c.h, 3 + c.w);
        if (c.from == 8) {
            ASSERT_TRUE(picture.DecreaseBpp(8, true));
        }
        CxImage fresh = picture;
        SetReductionInPlace(false);
        ASSERT_TRUE(fresh.DecreaseBpp(c.to, true));
        SetReductionInPlace(true);
        const PixelBacking backing = picture.GetBacking();
        EXPECT_EQ(backing, c.file ? PixelBacking::File : c.w > 1000 ? PixelBacking::Anonymous : PixelBacking::Heap);
        const std::uint8_t* before = picture.GetBits(0);
        ASSERT_TRUE(picture.DecreaseBpp(c.to, true));
        if (backing == PixelBacking::File) {
            EXPECT_NE(picture.GetBits(0), before) << "the file left as it was";
        } else {
            EXPECT_EQ(picture.GetBacking(), backing);
        }
        if (backing == PixelBacking::Anonymous) {
            EXPECT_EQ(picture.GetBits(0), before) << "reduced where it was";
        }
        ASSERT_EQ(picture.GetEffWidth(), fresh.GetEffWidth());
        ASSERT_EQ(picture.GetBpp(), c.to);
        EXPECT_TRUE(std::equal(picture.GetBits(0), picture.GetBits(0) + picture.GetSize(), fresh.GetBits(0)));
        EXPECT_TRUE(std::equal(picture.GetPalette(), picture.GetPalette() + (1u << c.to), fresh.GetPalette()));
    }
    SetPixelScratchFolder("");
    SetPixelFileThreshold(0);
    rmdir(folder);
}

TEST(Reduction, PaletteSourcesReduceThroughTheirColours)
{
    CxImage img = MakePhotoLike(40, 30, 9);
    ASSERT_TRUE(img.DecreaseBpp(8, true));
    for (std::uint32_t nbit : {4u, 1u}) {
        SCOPED_TRACE(nbit);
        CxImage copy = img;
        const std::vector<std::uint8_t> want = ReferenceReduce(copy, nbit);
        ASSERT_TRUE(copy.DecreaseBpp(nbit, true));
        EXPECT_EQ(Indices(copy), want);
    }
}

TEST(Reduction, WorkedCases)
{
    struct Case {
        std::vector<RGBQUAD> row;
        std::uint32_t nbit;
        std::vector<std::uint8_t> want;
    };
    const Case cases[] = {
        // The first pixel's error 100 adds 43 to the second, which becomes 143 and is nearer white.
        {{Rgb(100, 100, 100), Rgb(100, 100, 100)}, 1, {0, 1}},
        {{Rgb(127, 127, 127)}, 1, {0}},
        {{Rgb(128, 128, 128)}, 1, {1}},
        // FE0000 at 40 is one away; the scan goes on to the exact FF0000 at 249.
        {{Rgb(0xFF, 0, 0)}, 8, {249}},
        {{Rgb(0x80, 0x80, 0x80), Rgb(0, 0, 0), Rgb(0xFF, 0xFF, 0xFF)}, 8, {248, 0, 255}},
        {{Rgb(0xFE, 0, 0), Rgb(0xFE, 0xFE, 0)}, 8, {40, 220}},
        {{Rgb(0xC0, 0xC0, 0xC0), Rgb(0xFF, 0xFF, 0)}, 4, {7, 11}},
    };
    for (const Case& c : cases) {
        CxImage img;
        ASSERT_TRUE(img.Create(std::int64_t(c.row.size()), 1, 24));
        for (std::size_t i = 0; i < c.row.size(); ++i)
            img.SetPixelColor(std::int64_t(i), 0, c.row[i]);
        ASSERT_TRUE(img.DecreaseBpp(c.nbit, true));
        EXPECT_EQ(Indices(img), c.want);
    }
}

TEST(Reduction, RefusesWhatItCannotDoAndKeepsEqualDepths)
{
    CxImage none;
    EXPECT_FALSE(none.DecreaseBpp(8, true));
    CxImage img = MakePhotoLike(5, 5, 3);
    EXPECT_FALSE(img.DecreaseBpp(24, true));
    EXPECT_FALSE(img.DecreaseBpp(2, true));
    EXPECT_EQ(img.GetBpp(), 24u);
    ASSERT_TRUE(img.DecreaseBpp(4, true));
    EXPECT_FALSE(img.DecreaseBpp(8, true));

    // Same depth: nothing changes, not even a palette of its own.
    CxImage own;
    ASSERT_TRUE(own.Create(3, 1, 8));
    own.SetPixelIndex(1, 0, 200);
    ASSERT_TRUE(own.DecreaseBpp(8, true));
    EXPECT_EQ(own.GetPixelIndex(1, 0), 200);
    EXPECT_EQ(own.GetPaletteColor(200), (RGBQUAD{200, 200, 200, 0}));
}

TEST(Reduction, WithoutDiffusionEachPixelTakesItsNearestColour)
{
    CxImage img = MakeNoise(31, 7, 4);
    const CxImage src = img;
    ASSERT_TRUE(img.DecreaseBpp(8, false));
    for (std::int64_t y = 0; y < 7; ++y)
        for (std::int64_t x = 0; x < 31; ++x) {
            const RGBQUAD c = src.GetPixelColor(x, y);
            ASSERT_EQ(img.GetPixelIndex(x, y),
                      NearestIndexScan(StandardPalette(8), 256, c.rgbRed, c.rgbGreen, c.rgbBlue));
        }
}

TEST(NearestTable, AgreesWithTheScanOverTheColourCube)
{
    // Every colour for 16 entries; for 256 entries every red and green with a stride through blue
    // that still visits every position inside a table cell.
    const StandardNearest& t4 = StandardNearest::For(4);
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
                ASSERT_EQ(t4.Lookup(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)),
                          NearestIndexScan(StandardPalette(4), 16, std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)))
                    << r << "," << g << "," << b;
    const StandardNearest& t8 = StandardNearest::For(8);
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = (r + g) % 5; b < 256; b += 5)
                ASSERT_EQ(t8.Lookup(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)),
                          NearestIndexScan(StandardPalette(8), 256, std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)))
                    << r << "," << g << "," << b;
}

TEST(Widening, CopiesIndicesOrTakesThePaletteColours)
{
    CxImage src = MakePhotoLike(9, 4, 8);
    ASSERT_TRUE(src.DecreaseBpp(4, true));
    CxImage to8 = src;
    ASSERT_TRUE(to8.IncreaseBpp(8));
    EXPECT_EQ(Indices(to8), Indices(src));
    EXPECT_EQ(to8.GetNumColors(), 256u);
    EXPECT_EQ(to8.GetPaletteColor(9), Rgb(0xFF, 0, 0));
    EXPECT_EQ(to8.GetPaletteColor(16), Rgb(0, 0, 0));
    EXPECT_EQ(to8.GetPaletteColor(255), Rgb(0, 0, 0));

    CxImage to24 = src;
    ASSERT_TRUE(to24.IncreaseBpp(24));
    for (std::int64_t y = 0; y < 4; ++y)
        for (std::int64_t x = 0; x < 9; ++x)
            ASSERT_EQ(to24.GetPixelColor(x, y), src.GetPixelColor(x, y));

    CxImage one = MakePhotoLike(3, 3, 1);
    ASSERT_TRUE(one.DecreaseBpp(1, true));
    EXPECT_TRUE(one.IncreaseBpp(4));
    EXPECT_TRUE(one.IncreaseBpp(4)); // equal depth: nothing to do
    EXPECT_FALSE(one.IncreaseBpp(1));
    EXPECT_FALSE(one.IncreaseBpp(16));
    CxImage none;
    EXPECT_FALSE(none.IncreaseBpp(8));
}
