// Pixel layouts of X servers turned into blue, green, red, unused bytes. The expected colour of a
// channel value v of n bits is what an X server reports for it, (v * 65535 / (2^n - 1)) >> 8,
// worked out here independently of the converter's bit repetition.
#include <gtest/gtest.h>

#include <random>

#include "platform/x11/x11pixelformat.h"

namespace {

std::uint32_t Expand(std::uint32_t pixel, std::uint32_t mask)
{
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const std::uint32_t max = mask >> shift;
    return static_cast<std::uint32_t>((std::uint64_t((pixel & mask) >> shift) * 65535 / max) >> 8);
}

// Writes a pixel value into bytes as the server lays it out.
void Store(std::uint32_t value, int bpp, bool msbFirst, std::uint8_t* p)
{
    const int bytes = bpp / 8;
    for (int i = 0; i < bytes; ++i)
        p[msbFirst ? bytes - 1 - i : i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct LayoutCase {
    const char* name;
    int bpp;
    bool msbFirst;
    std::uint32_t r, g, b;
    bool bgrx;
};

const LayoutCase kDirect[] = {
    {"32 bits, blue first (the usual 24-bit screen)", 32, false, 0xFF0000, 0x00FF00, 0x0000FF, true},
    {"32 bits, most significant byte first", 32, true, 0xFF0000, 0x00FF00, 0x0000FF, false},
    {"32 bits, red in the low byte", 32, false, 0x0000FF, 0x00FF00, 0xFF0000, false},
    {"32 bits, 10 bits a channel (depth 30)", 32, false, 0x3FF00000, 0x000FFC00, 0x000003FF, false},
    {"24 bits packed", 24, false, 0xFF0000, 0x00FF00, 0x0000FF, false},
    {"24 bits packed, most significant first", 24, true, 0xFF0000, 0x00FF00, 0x0000FF, false},
    {"16 bits, 5-6-5", 16, false, 0xF800, 0x07E0, 0x001F, false},
    {"16 bits, 5-6-5, most significant first", 16, true, 0xF800, 0x07E0, 0x001F, false},
    {"15 bits, 5-5-5", 16, false, 0x7C00, 0x03E0, 0x001F, false},
    {"8 bits, 3-3-2", 8, false, 0xE0, 0x1C, 0x03, false},
};

} // namespace

TEST(X11PixelFormat, DirectColourLayoutsGiveTheServersColours)
{
    std::mt19937 random(7);
    for (const LayoutCase& c : kDirect) {
        SCOPED_TRACE(c.name);
        X11PixelLayout layout;
        layout.bitsPerPixel = c.bpp;
        layout.bMsbFirst = c.msbFirst;
        layout.redMask = c.r;
        layout.greenMask = c.g;
        layout.blueMask = c.b;
        CX11PixelConverter converter(layout);
        ASSERT_TRUE(converter.IsSupported());
        EXPECT_EQ(converter.IsBgrx(), c.bgrx);

        // Every value of the narrow layouts, a random sample of the wide ones, plus both extremes,
        // in one row with a stray byte after it.
        std::vector<std::uint32_t> values;
        const std::uint32_t all = c.r | c.g | c.b;
        if (c.bpp <= 16)
            for (std::uint32_t v = 0; v < (1u << c.bpp); ++v)
                values.push_back(v & all);
        else
            for (int i = 0; i < 100000; ++i)
                values.push_back(static_cast<std::uint32_t>(random()) & all);
        values.push_back(0);
        values.push_back(all);
        const std::size_t n = values.size(), step = static_cast<std::size_t>(c.bpp / 8);
        std::vector<std::uint8_t> src(n * step + 1, 0xA5), dst(n * 4 + 1, 0x5A);
        for (std::size_t i = 0; i < n; ++i)
            Store(values[i], c.bpp, c.msbFirst, &src[i * step]);
        converter.ConvertRow(src.data(), dst.data(), static_cast<std::int64_t>(n));

        std::size_t wrong = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* p = &dst[i * 4];
            const bool ok = p[0] == Expand(values[i], c.b) && p[1] == Expand(values[i], c.g) &&
                            p[2] == Expand(values[i], c.r) && (c.bgrx || p[3] == 0);
            if (!ok && wrong++ == 0)
                ADD_FAILURE() << "pixel value 0x" << std::hex << values[i] << " gave " << int(p[2]) << "," << int(p[1])
                              << "," << int(p[0]);
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(dst[n * 4], 0x5A) << "wrote past the row";
        // The extremes are black and white, as on the screen.
        EXPECT_EQ(dst[(n - 1) * 4] & dst[(n - 1) * 4 + 1] & dst[(n - 1) * 4 + 2], 0xFF);
    }
}

TEST(X11PixelFormat, IndexedPixelsTakeTheirColourMapEntry)
{
    X11PixelLayout layout;
    layout.bitsPerPixel = 8;
    for (std::uint32_t i = 0; i < 256; ++i)
        layout.colormap.push_back(0xFF000000u | (i * 0x010203u));
    CX11PixelConverter converter(layout);
    ASSERT_TRUE(converter.IsSupported());
    EXPECT_FALSE(converter.IsBgrx());
    std::vector<std::uint8_t> src(256), dst(256 * 4);
    for (std::size_t i = 0; i < 256; ++i)
        src[i] = static_cast<std::uint8_t>(255 - i);
    converter.ConvertRow(src.data(), dst.data(), 256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t rgb = ((255 - i) * 0x010203u) & 0xFFFFFF;
        EXPECT_EQ(dst[i * 4], rgb & 0xFF);
        EXPECT_EQ(dst[i * 4 + 1], (rgb >> 8) & 0xFF);
        EXPECT_EQ(dst[i * 4 + 2], rgb >> 16);
        EXPECT_EQ(dst[i * 4 + 3], 0);
    }
}

TEST(X11PixelFormat, LayoutsItCannotReadAreRefused)
{
    struct Case {
        const char* name;
        X11PixelLayout layout;
    };
    X11PixelLayout base;
    std::vector<Case> cases;
    for (int bpp : {1, 4, 12, 64}) {
        X11PixelLayout l = base;
        l.bitsPerPixel = bpp;
        cases.push_back({"odd pixel size", l});
    }
    X11PixelLayout gaps = base;
    gaps.greenMask = 0x0000F0F0;
    cases.push_back({"a mask with a gap", gaps});
    X11PixelLayout noBlue = base;
    noBlue.blueMask = 0;
    cases.push_back({"a channel without bits", noBlue});
    X11PixelLayout shortMap = base;
    shortMap.bitsPerPixel = 8;
    shortMap.colormap.assign(16, 0);
    cases.push_back({"a colour map with fewer entries than pixel values", shortMap});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CX11PixelConverter(c.layout).IsSupported());
    }
}
