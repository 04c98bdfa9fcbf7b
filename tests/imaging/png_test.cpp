// PNG output: every depth written and read back exactly through libpng, with the palette the
// image has. (Failed and cancelled PNG saves are tested with the TIFF ones.)
#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/palettes.h"
#include "imaging/ximage.h"
#include "testimages.h"

namespace {

struct PngPicture {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = -1;
    std::vector<png_color> palette;
    png_uint_32 xPerMetre = 0, yPerMetre = 0;
    std::vector<std::vector<std::uint8_t>> rows; // top row first, as stored
    bool ok = false;
};

PngPicture ReadPng(const std::string& path)
{
    PngPicture pic;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return pic;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        pic.ok = false;
        return pic;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    pic.width = png_get_image_width(png, info);
    pic.height = png_get_image_height(png, info);
    pic.bitDepth = png_get_bit_depth(png, info);
    pic.colourType = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &colours, &n))
        pic.palette.assign(colours, colours + n);
    int unit = 0;
    png_get_pHYs(png, info, &pic.xPerMetre, &pic.yPerMetre, &unit);
    std::vector<std::uint8_t> row(png_get_rowbytes(png, info));
    for (png_uint_32 y = 0; y < pic.height; ++y) {
        png_read_row(png, row.data(), nullptr);
        pic.rows.push_back(row);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    pic.ok = true;
    return pic;
}

std::string TempDirPath()
{
    char tmpl[] = "/tmp/tilmak-png-XXXXXX";
    return mkdtemp(tmpl);
}

} // namespace

TEST(PngSave, EveryDepthComesBackExactlyWithItsPalette)
{
    const std::string dir = TempDirPath();
    // Widths that leave partial bytes at 1 and 4 bits, and a height that is not a power of two.
    for (std::uint32_t bpp : {1u, 4u, 8u, 24u}) {
        for (std::int64_t w : {1, 13, 64}) {
            SCOPED_TRACE("bpp " + std::to_string(bpp) + " width " + std::to_string(w));
            CxImage img = MakePhotoLike(w, 7, bpp * 100 + static_cast<std::uint64_t>(w));
            if (bpp < 24) {
                ASSERT_TRUE(img.DecreaseBpp(bpp, true));
            }
            const std::string path = dir + "/map.png";
            ASSERT_TRUE(img.Save(path.c_str(), CXIMAGE_FORMAT_PNG)) << img.GetLastError();
            const PngPicture pic = ReadPng(path);
            ASSERT_TRUE(pic.ok);
            EXPECT_EQ(pic.width, static_cast<png_uint_32>(w));
            EXPECT_EQ(pic.height, 7u);
            EXPECT_EQ(pic.xPerMetre, 3780u); // 96 dpi
            if (bpp == 24) {
                EXPECT_EQ(pic.colourType, PNG_COLOR_TYPE_RGB);
                EXPECT_EQ(pic.bitDepth, 8);
                EXPECT_TRUE(pic.palette.empty());
            } else {
                EXPECT_EQ(pic.colourType, PNG_COLOR_TYPE_PALETTE);
                EXPECT_EQ(pic.bitDepth, static_cast<int>(bpp));
                ASSERT_EQ(pic.palette.size(), std::size_t(1) << bpp);
                const RGBQUAD* standard = StandardPalette(bpp);
                for (std::size_t i = 0; i < pic.palette.size(); ++i) {
                    EXPECT_EQ(pic.palette[i].red, standard[i].rgbRed) << i;
                    EXPECT_EQ(pic.palette[i].green, standard[i].rgbGreen) << i;
                    EXPECT_EQ(pic.palette[i].blue, standard[i].rgbBlue) << i;
                }
            }
            ASSERT_EQ(pic.rows.size(), 7u);
            for (std::int64_t t = 0; t < 7; ++t) {
                for (std::int64_t x = 0; x < w; ++x) {
                    const std::int64_t y = 6 - t; // the image counts rows from the bottom
                    const std::vector<std::uint8_t>& row = pic.rows[static_cast<std::size_t>(t)];
                    if (bpp == 24) {
                        const RGBQUAD c = img.GetPixelColor(x, y);
                        ASSERT_EQ(row[3 * x], c.rgbRed) << x << "," << t;
                        ASSERT_EQ(row[3 * x + 1], c.rgbGreen) << x << "," << t;
                        ASSERT_EQ(row[3 * x + 2], c.rgbBlue) << x << "," << t;
                    } else {
                        const std::int64_t bit = x * bpp;
                        const int index = (row[bit >> 3] >> (8 - bpp - (bit & 7))) & ((1 << bpp) - 1);
                        ASSERT_EQ(index, img.GetPixelIndex(x, y)) << x << "," << t;
                    }
                }
            }
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A 1-bit image whose palette has black first is written as it is: PNG needs no swap, and the
// image is left alone.
TEST(PngSave, OneBitPaletteIsKeptAsItIs)
{
    const std::string dir = TempDirPath();
    CxImage img = MakePhotoLike(20, 3, 4);
    ASSERT_TRUE(img.DecreaseBpp(1, true));
    const CxImage before = img;
    ASSERT_TRUE(img.Save((dir + "/a.png").c_str(), CXIMAGE_FORMAT_PNG));
    EXPECT_EQ(img.GetPaletteColor(0).rgbRed, 0);
    EXPECT_EQ(std::memcmp(img.GetBits(0), before.GetBits(0), img.GetSize()), 0);
    const PngPicture pic = ReadPng(dir + "/a.png");
    ASSERT_EQ(pic.palette.size(), 2u);
    EXPECT_EQ(pic.palette[0].red, 0);
    EXPECT_EQ(pic.palette[1].red, 255);
    std::system(("rm -rf '" + dir + "'").c_str());
}
