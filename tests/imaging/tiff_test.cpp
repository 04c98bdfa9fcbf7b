// Saving: every depth written and read back through libtiff (24 bits also lossless), and saves
// (TIFF and PNG) that fail, are cancelled or grow large.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/atomicfile.h"
#include "imaging/palettes.h"
#include "imaging/saveprogress.h"
#include "imaging/tiffform.h"
#include "imaging/tiffwriter.h"
#include "imaging/ximage.h"
#include "testimages.h"

namespace {

class TempDir {
public:
    TempDir()
    {
        char tmpl[] = "/tmp/tilmak-tiff-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> out;
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }

private:
    std::string path_;
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct ReadBack {
    std::uint32_t width = 0, height = 0, rowsPerStrip = 0;
    std::uint16_t bps = 0, spp = 0, compression = 0, photometric = 0, orientation = 0, planar = 0, resUnit = 0,
                  predictor = 0;
    std::uint32_t subfile = 99;
    float xres = 0, yres = 0;
    std::vector<std::uint16_t> red, green, blue;
    std::vector<std::vector<std::uint8_t>> rows; // top-down, as stored in the file
    bool big = false;
};

ReadBack Read(const std::string& path)
{
    ReadBack rb;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return rb;
    rb.big = TIFFIsBigEndian(tif) == 0 && (TIFFIsBigTIFF(tif) != 0);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &rb.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &rb.height);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &rb.bps);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &rb.spp);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &rb.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &rb.photometric);
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &rb.orientation);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &rb.planar);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &rb.resUnit);
    TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &rb.subfile);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &rb.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &rb.yres);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rb.rowsPerStrip);
    if (rb.compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFGetField(tif, TIFFTAG_PREDICTOR, &rb.predictor);
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
        const std::size_t n = std::size_t(1) << rb.bps;
        rb.red.assign(r, r + n);
        rb.green.assign(g, g + n);
        rb.blue.assign(b, b + n);
    }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    for (std::uint32_t y = 0; y < rb.height; ++y) {
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
            break;
        rb.rows.push_back(row);
    }
    TIFFClose(tif);
    return rb;
}

// The picture's row t (from the top) as the file should hold it for a palette image.
std::vector<std::uint8_t> StoredRow(const CxImage& img, std::int64_t t)
{
    const std::uint8_t* p = img.GetBits(img.GetHeight() - 1 - t);
    return std::vector<std::uint8_t>(p, p + (img.GetWidth() * img.GetBpp() + 7) / 8);
}

// The picture through libtiff's own RGBA reader, top row first, as packed ABGR words.
std::vector<std::uint32_t> ReadRgba(const std::string& path, std::uint32_t& width, std::uint32_t& height)
{
    std::vector<std::uint32_t> pixels;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return pixels;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    pixels.resize(std::size_t(width) * height);
    if (!TIFFReadRGBAImageOriented(tif, width, height, pixels.data(), ORIENTATION_TOPLEFT, 0))
        pixels.clear();
    TIFFClose(tif);
    return pixels;
}

// Every pixel of a 24-bit image against a lossless file of it, through both of libtiff's readers:
// the scanlines as stored (red first) and the RGBA picture.
void ExpectExactRgb(const CxImage& img, const std::string& path)
{
    const std::int64_t w = img.GetWidth(), h = img.GetHeight();
    const ReadBack rb = Read(path);
    ASSERT_EQ(rb.rows.size(), std::size_t(h));
    std::uint32_t rw = 0, rh = 0;
    const std::vector<std::uint32_t> rgba = ReadRgba(path, rw, rh);
    ASSERT_EQ(rgba.size(), std::size_t(w * h));
    for (std::int64_t t = 0; t < h; ++t) {
        const std::uint8_t* src = img.GetBits(h - 1 - t);
        for (std::int64_t x = 0; x < w; ++x) {
            const std::uint8_t b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
            const std::uint8_t* p = rb.rows[t].data() + 3 * x;
            ASSERT_TRUE(p[0] == r && p[1] == g && p[2] == b) << "scanline pixel " << x << ", " << t;
            const std::uint32_t q = rgba[std::size_t(t * w + x)];
            ASSERT_TRUE(TIFFGetR(q) == r && TIFFGetG(q) == g && TIFFGetB(q) == b) << "RGBA pixel " << x << ", " << t;
        }
    }
}

// Bits past the last pixel of a row are padding; compare only the pixels.
void ExpectSameRow(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want, std::int64_t width,
                   std::uint32_t bpp)
{
    const std::int64_t bits = width * bpp;
    for (std::int64_t i = 0; i < bits; ++i) {
        const int a = (got[i >> 3] >> (7 - (i & 7))) & 1, b = (want[i >> 3] >> (7 - (i & 7))) & 1;
        ASSERT_EQ(a, b) << "bit " << i;
    }
}

} // namespace

TEST(TiffSave, PaletteDepthsRoundTripExactlyWithTheirTags)
{
    struct Case {
        std::uint32_t bpp;
        std::uint16_t compression, photometric;
    };
    const Case cases[] = {{1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE},
                          {4, COMPRESSION_NONE, PHOTOMETRIC_PALETTE},
                          {8, COMPRESSION_PACKBITS, PHOTOMETRIC_PALETTE}};
    const std::pair<std::int64_t, std::int64_t> sizes[] = {{1, 1}, {1, 9}, {13, 1}, {37, 21}, {3000, 5}};
    TempDir dir;
    for (const Case& c : cases)
        for (auto [w, h] : sizes) {
            SCOPED_TRACE(testing::Message() << c.bpp << " bits " << w << "x" << h);
            CxImage img = MakePhotoLike(w, h, std::uint64_t(w * 31 + h));
            ASSERT_TRUE(img.DecreaseBpp(c.bpp, true));
            const std::string path = dir.File("m.tif");
            ASSERT_TRUE(img.Save(path.c_str(), CXIMAGE_FORMAT_TIF)) << img.GetLastError();
            const ReadBack rb = Read(path);
            EXPECT_EQ(rb.width, std::uint32_t(w));
            EXPECT_EQ(rb.height, std::uint32_t(h));
            EXPECT_EQ(rb.bps, c.bpp);
            EXPECT_EQ(rb.spp, 1);
            EXPECT_EQ(rb.compression, c.compression);
            EXPECT_EQ(rb.photometric, c.photometric);
            EXPECT_EQ(rb.orientation, ORIENTATION_TOPLEFT);
            EXPECT_EQ(rb.planar, PLANARCONFIG_CONTIG);
            EXPECT_EQ(rb.subfile, 0u);
            EXPECT_EQ(rb.resUnit, RESUNIT_INCH);
            EXPECT_FLOAT_EQ(rb.xres, 96.f);
            EXPECT_FLOAT_EQ(rb.yres, 96.f);
            const std::uint32_t rowBytes = std::uint32_t((w * c.bpp + 7) / 8);
            const std::uint32_t defaultRows = std::max(1u, 8192u / rowBytes);
            // Group 4 strips hold at least 1 MiB of raw rows.
            EXPECT_EQ(rb.rowsPerStrip,
                      c.bpp == 1 ? std::max(defaultRows, ((1u << 20) + rowBytes - 1) / rowBytes) : defaultRows);
            if (c.photometric == PHOTOMETRIC_PALETTE) {
                ASSERT_EQ(rb.red.size(), std::size_t(1) << c.bpp);
                for (std::size_t i = 0; i < rb.red.size(); ++i) {
                    const RGBQUAD p = StandardPalette(c.bpp)[i];
                    EXPECT_EQ(rb.red[i], p.rgbRed * 257);
                    EXPECT_EQ(rb.green[i], p.rgbGreen * 257);
                    EXPECT_EQ(rb.blue[i], p.rgbBlue * 257);
                }
            } else {
                EXPECT_TRUE(rb.red.empty());
            }
            ASSERT_EQ(rb.rows.size(), std::size_t(h));
            // After a 1-bit save the image holds (white, black) with its bits inverted, which is
            // exactly what the file holds.
            for (std::int64_t t = 0; t < h; ++t)
                ExpectSameRow(rb.rows[t], StoredRow(img, t), w, c.bpp);
        }
}

// A 1-bit map wider than libtiff's default strip (past 65,536 pixels one row per strip, each coded
// against a blank line) is written in strips of many rows and comes out smaller than its bitmap.
TEST(TiffSave, WideOneBitMapsUseStripsOfManyRows)
{
    TempDir dir;
    const std::int64_t w = 70000, h = 64;
    CxImage img;
    ASSERT_TRUE(img.Create(w, h, 1));
    img.SetPaletteColor(0, RGBQUAD{255, 255, 255, 0});
    img.SetPaletteColor(1, RGBQUAD{0, 0, 0, 0});
    // Hatching and lines: much alike from row to row, as a map is.
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x)
            if (x % 16 == 0 || (x - 40 * y) % 997 < 3 || y == 31)
                img.SetPixelIndex(x, y, 1);
    ASSERT_TRUE(img.Save(dir.File("wide.tif").c_str(), CXIMAGE_FORMAT_TIF));
    const ReadBack rb = Read(dir.File("wide.tif"));
    EXPECT_EQ(rb.rowsPerStrip, Group4RowsPerStrip(w));
    EXPECT_GE(rb.rowsPerStrip, 64u);
    ASSERT_EQ(rb.rows.size(), std::size_t(h));
    for (std::int64_t t = 0; t < h; t += 7)
        ExpectSameRow(rb.rows[t], StoredRow(img, t), w, 1);
    struct stat st {};
    ASSERT_EQ(stat(dir.File("wide.tif").c_str(), &st), 0);
    EXPECT_LT(static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>((w + 7) / 8 * h) / 4);
}

TEST(TiffSave, OneBitSaveSwapsThePaletteOnceAndKeepsTheLook)
{
    TempDir dir;
    CxImage img = MakePhotoLike(17, 6, 3);
    ASSERT_TRUE(img.DecreaseBpp(1, true));
    const CxImage before = img;
    ASSERT_TRUE(img.Save(dir.File("a.tif").c_str(), CXIMAGE_FORMAT_TIF));
    EXPECT_EQ(img.GetPaletteColor(0), (RGBQUAD{255, 255, 255, 0}));
    EXPECT_EQ(img.GetPaletteColor(1), (RGBQUAD{0, 0, 0, 0}));
    for (std::int64_t y = 0; y < 6; ++y)
        for (std::int64_t x = 0; x < 17; ++x)
            ASSERT_EQ(img.GetPixelColor(x, y), before.GetPixelColor(x, y));
    // A second save finds entry 0 lighter and writes the pixels as they are.
    ASSERT_TRUE(img.Save(dir.File("b.tif").c_str(), CXIMAGE_FORMAT_TIF));
    EXPECT_EQ(ReadAll(dir.File("a.tif")), ReadAll(dir.File("b.tif")));
    // Clearing the swapped mosaic's bytes to 0 now gives white.
    img.Clear(0);
    EXPECT_EQ(img.GetPixelColor(0, 0), (RGBQUAD{255, 255, 255, 0}));
}

TEST(TiffSave, GrayRampPalettesAreWrittenBlackIsZeroWithoutAColourMap)
{
    TempDir dir;
    CxImage img;
    ASSERT_TRUE(img.Create(5, 3, 8));
    RGBQUAD ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    img.SetPalette(ramp, 256);
    img.SetPixelIndex(2, 1, 77);
    ASSERT_TRUE(img.Save(dir.File("g.tif").c_str(), CXIMAGE_FORMAT_TIF));
    const ReadBack rb = Read(dir.File("g.tif"));
    EXPECT_EQ(rb.photometric, PHOTOMETRIC_MINISBLACK);
    EXPECT_TRUE(rb.red.empty());
    EXPECT_EQ(rb.rows[1][2], 77);
}

TEST(TiffSave, TwentyFourBitsIsRgbJpegCloseToThePicture)
{
    TempDir dir;
    const std::pair<std::int64_t, std::int64_t> sizes[] = {{1, 1}, {19, 3}, {640, 37}, {3000, 9}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        CxImage img = MakePhotoLike(w, h, 2);
        ASSERT_TRUE(img.Save(dir.File("c.tif").c_str(), CXIMAGE_FORMAT_TIF)) << img.GetLastError();
        const ReadBack rb = Read(dir.File("c.tif"));
        EXPECT_EQ(rb.compression, COMPRESSION_JPEG);
        EXPECT_EQ(rb.photometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(rb.bps, 8);
        EXPECT_EQ(rb.spp, 3);
        EXPECT_EQ(rb.rowsPerStrip % 8, 0u);
        EXPECT_EQ(rb.rowsPerStrip, (std::max(1u, 8192u / std::uint32_t(w * 3)) + 7) / 8 * 8);
        ASSERT_EQ(rb.rows.size(), std::size_t(h));
        double sum = 0;
        for (std::int64_t t = 0; t < h; ++t)
            for (std::int64_t x = 0; x < w; ++x) {
                const RGBQUAD c = img.GetPixelColor(x, h - 1 - t);
                const std::uint8_t* p = rb.rows[t].data() + x * 3;
                sum += std::abs(p[0] - c.rgbRed) + std::abs(p[1] - c.rgbGreen) + std::abs(p[2] - c.rgbBlue);
            }
        // Red first in the file; mean error of quality 90 on a noisy picture stays small.
        EXPECT_LT(sum / double(w * h * 3), 6.0);
    }
}

// Lossless 24 bits: Deflate with the horizontal predictor, every pixel as it was, for pictures of
// one pixel, odd widths, one strip, several with a partial last one, and one in several bands of
// strips compressed by several threads.
TEST(TiffSave, TwentyFourBitsLosslessKeepsEveryPixel)
{
    TempDir dir;
    struct Case {
        std::int64_t w, h;
        unsigned threads; // 0: the writer's choice
        bool noise;
    };
    // 3001 pixels a row: 30 rows to a strip, so 95 rows make three strips and five rows.
    const Case cases[] = {{1, 1, 0, true},     {19, 3, 0, false},    {641, 37, 0, true},
                          {3001, 95, 1, true}, {3001, 95, 3, false}, {2003, 1500, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " threads " << c.threads);
        CxImage img = c.noise ? MakeNoise(c.w, c.h, 11) : MakePhotoLike(c.w, c.h, 12);
        SetTiffBandsForTests(c.threads, c.threads > 1 ? 100000 : 0);
        const bool saved = img.Save(dir.File("c.tif").c_str(), CXIMAGE_FORMAT_TIF, nullptr, TiffRgb::Deflate);
        SetTiffBandsForTests(0, 0);
        ASSERT_TRUE(saved) << img.GetLastError();
        const ReadBack rb = Read(dir.File("c.tif"));
        EXPECT_EQ(rb.compression, COMPRESSION_ADOBE_DEFLATE);
        EXPECT_EQ(rb.predictor, PREDICTOR_HORIZONTAL);
        EXPECT_EQ(rb.photometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(rb.bps, 8);
        EXPECT_EQ(rb.spp, 3);
        EXPECT_EQ(rb.planar, PLANARCONFIG_CONTIG);
        EXPECT_EQ(rb.xres, 96.0f);
        if (c.w == 3001) {
            EXPECT_EQ(rb.rowsPerStrip, 30u);
        }
        ExpectExactRgb(img, dir.File("c.tif"));
    }
}

TEST(TiffSave, FailuresSetTheErrorTextAndCreateNothing)
{
    TempDir dir;
    CxImage none;
    EXPECT_FALSE(none.Save(dir.File("x.tif").c_str(), CXIMAGE_FORMAT_TIF));
    EXPECT_STREQ(none.GetLastError(), "null image!!!");
    EXPECT_EQ(none.GetLastErrno(), 0);
    CxImage img = MakePhotoLike(4, 4, 1);
    // The fixed text comes first, the system's reason after it, naming the folder.
    EXPECT_FALSE(img.Save(dir.File("no/such/folder/x.tif").c_str(), CXIMAGE_FORMAT_TIF));
    EXPECT_EQ(img.GetLastErrno(), ENOENT);
    const std::string reason = img.GetLastErrorReason();
    EXPECT_NE(reason.find("no/such/folder"), std::string::npos) << reason;
    EXPECT_NE(reason.find(std::strerror(ENOENT)), std::string::npos) << reason;
    EXPECT_EQ(std::string(img.GetLastError()), "null file handler: " + reason);
    EXPECT_FALSE(img.Save("", CXIMAGE_FORMAT_TIF));
    EXPECT_FALSE(img.Save(dir.File("x.bmp").c_str(), 1));
    EXPECT_TRUE(dir.Entries().empty());
}

// Both ways of making the new file: unnamed (O_TMPFILE) where the filesystem can, and the named
// hidden file used where it cannot.
class TiffSaveBothWays : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { CAtomicFile::SetUnnamedAllowed(GetParam()); }
    void TearDown() override { CAtomicFile::SetUnnamedAllowed(true); }
};

INSTANTIATE_TEST_SUITE_P(TempFile, TiffSaveBothWays, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) { return param.param ? "Unnamed" : "Named"; });

TEST_P(TiffSaveBothWays, AFailedWriteLeavesThePreviousFileAsItWas)
{
    struct Case {
        std::uint32_t format;
        const char* name;
        const char* failedText;
    };
    const Case cases[] = {{CXIMAGE_FORMAT_TIF, "map.tif", "Error saving TIFF file: "},
                          {CXIMAGE_FORMAT_PNG, "map.png", "Error saving PNG file: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File(c.name);
        CxImage first = MakePhotoLike(50, 40, 1);
        ASSERT_TRUE(first.DecreaseBpp(8, true));
        ASSERT_TRUE(first.Save(path.c_str(), c.format));
        chmod(path.c_str(), 0640);
        const std::string before = ReadAll(path);

        // The disk "fills up" half-way: writes beyond 64 KiB fail with EFBIG.
        CxImage big = MakeNoise(600, 600, 9);
        ASSERT_TRUE(big.DecreaseBpp(8, true));
        signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lim = old;
        lim.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        const bool saved = big.Save(path.c_str(), c.format);
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(saved);
        EXPECT_EQ(big.GetLastErrno(), EFBIG);
        EXPECT_EQ(std::string(big.GetLastError()).rfind(c.failedText, 0), 0u) << big.GetLastError();
        EXPECT_NE(std::string(big.GetLastErrorReason()).find(std::strerror(EFBIG)), std::string::npos);
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{c.name}); // no temporary file left

        // A successful save replaces it and keeps its permissions.
        ASSERT_TRUE(big.Save(path.c_str(), c.format));
        EXPECT_NE(ReadAll(path), before);
        struct stat st {};
        stat(path.c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{c.name});
    }
}

namespace {

// Records the rows it hears of and cancels after a given row (never when 0).
class RowCounter : public CSaveProgress {
public:
    explicit RowCounter(std::int64_t cancelAfter = 0) : m_cancelAfter(cancelAfter) {}
    bool OnRows(std::int64_t done, std::int64_t total) override
    {
        if (done != last + 1 || total != expectedTotal)
            inOrder = false;
        last = done;
        return done != m_cancelAfter;
    }
    std::int64_t last = 0, expectedTotal = 0;
    bool inOrder = true;

private:
    std::int64_t m_cancelAfter;
};

} // namespace

// Both formats: watching the rows changes nothing in the file; a cancel half-way leaves the old
// file byte for byte and nothing else beside it.
TEST_P(TiffSaveBothWays, ProgressHearsEveryRowAndCancelLeavesTheOldFile)
{
    TempDir dir;
    for (const std::uint32_t format : {std::uint32_t(CXIMAGE_FORMAT_TIF), std::uint32_t(CXIMAGE_FORMAT_PNG)}) {
        const std::string ext = format == CXIMAGE_FORMAT_TIF ? ".tif" : ".png";
        const std::string path = dir.File("map" + ext), plain = dir.File("plain" + ext);
        for (std::uint32_t form : {1u, 4u, 8u, 24u, 25u}) { // 25: 24 bits lossless
            const std::uint32_t bpp = std::min(form, 24u);
            const TiffRgb rgb = form == 25 ? TiffRgb::Deflate : TiffRgb::Jpeg;
            SCOPED_TRACE("form " + std::to_string(form) + ext);
            CxImage img = MakePhotoLike(97, 61, bpp);
            if (bpp < 24) {
                ASSERT_TRUE(img.DecreaseBpp(bpp, true));
            }
            ASSERT_TRUE(img.Save(plain.c_str(), format, nullptr, rgb));
            RowCounter rows;
            rows.expectedTotal = 61;
            ASSERT_TRUE(img.Save(path.c_str(), format, &rows, rgb));
            EXPECT_TRUE(rows.inOrder);
            EXPECT_EQ(rows.last, 61);
            const std::string before = ReadAll(path);
            EXPECT_EQ(before, ReadAll(plain));

            CxImage other = MakeNoise(97, 61, bpp + 7);
            if (bpp < 24) {
                ASSERT_TRUE(other.DecreaseBpp(bpp, true));
            }
            RowCounter cancel(30);
            cancel.expectedTotal = 61;
            EXPECT_FALSE(other.Save(path.c_str(), format, &cancel, rgb));
            EXPECT_EQ(cancel.last, 30);
            EXPECT_EQ(other.GetLastErrno(), ECANCELED);
            EXPECT_EQ(ReadAll(path), before);
            std::vector<std::string> entries = dir.Entries();
            std::sort(entries.begin(), entries.end());
            const std::vector<std::string> tiffOnly = {"map.tif", "plain.tif"},
                                           both = {"map.png", "map.tif", "plain.png", "plain.tif"};
            EXPECT_EQ(entries, format == CXIMAGE_FORMAT_PNG ? both : tiffOnly);
        }
    }
}

// A save killed half-way (kill -9) leaves the previous file and, where the filesystem makes unnamed
// files, nothing else: the new file never had a name.
TEST(TiffSave, AKilledSaveLeavesNoFileBehind)
{
    TempDir dir;
    const std::string path = dir.File("map.tif");
    CxImage img = MakeNoise(200, 300, 3);
    ASSERT_TRUE(img.DecreaseBpp(8, true));
    ASSERT_TRUE(img.Save(path.c_str(), CXIMAGE_FORMAT_TIF));
    const std::string before = ReadAll(path);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Tells the parent once rows are on their way to the disk, then waits to be killed.
        class Stall : public CSaveProgress {
        public:
            explicit Stall(int fd) : m_fd(fd) {}
            bool OnRows(std::int64_t done, std::int64_t) override
            {
                if (done == 150) {
                    (void)!write(m_fd, "x", 1);
                    for (;;)
                        pause();
                }
                return true;
            }

        private:
            int m_fd;
        } stall(pipeFds[1]);
        CxImage other = MakeNoise(200, 300, 4);
        other.DecreaseBpp(8, true);
        other.Save(path.c_str(), CXIMAGE_FORMAT_TIF, &stall);
        _exit(0);
    }
    close(pipeFds[1]);
    char c = 0;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    close(pipeFds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"map.tif"});
}

TEST(TiffSave, SavingThroughASymlinkReplacesTheFileItPointsTo)
{
    TempDir dir;
    CxImage img = MakePhotoLike(8, 8, 4);
    ASSERT_TRUE(img.Save(dir.File("real.tif").c_str(), CXIMAGE_FORMAT_TIF));
    ASSERT_EQ(symlink("real.tif", dir.File("link.tif").c_str()), 0);
    ASSERT_TRUE(img.DecreaseBpp(8, true));
    ASSERT_TRUE(img.Save(dir.File("link.tif").c_str(), CXIMAGE_FORMAT_TIF));
    struct stat st {};
    ASSERT_EQ(lstat(dir.File("link.tif").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read(dir.File("real.tif")).compression, COMPRESSION_PACKBITS);
}

TEST(TiffSave, MosaicsBeyondClassicOffsetsAreWrittenAsBigTiff)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::uint32_t bpp;
        std::uint64_t limit;
    };
    // 8 bits: the size is known in advance and exceeds the limit, so BigTIFF from the start.
    // 1 bit: Group 4 of a one-pixel checkerboard takes about three bits per pixel, so the classic
    // attempt overflows and the file is written again as BigTIFF.
    // 24 bits: JPEG is guessed at a quarter of the raw size, Deflate at half; noise takes far more.
    const Case cases[] = {
        {"known in advance", 8, 200 * 1024}, {"found while writing", 1, 0}, {"jpeg", 24, 0}, {"deflate", 25, 0}};
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        const TiffRgb rgb = c.bpp == 25 ? TiffRgb::Deflate : TiffRgb::Jpeg;
        c.bpp = std::min(c.bpp, 24u);
        CxImage img;
        if (c.bpp == 8) {
            img = MakeNoise(1024, 1024, 5);
            ASSERT_TRUE(img.DecreaseBpp(8, true));
        } else if (c.bpp == 24) {
            img = MakeNoise(1024, 1024, 6);
        } else {
            ASSERT_TRUE(img.Create(1024, 1024, 1));
            for (std::int64_t y = 0; y < 1024; ++y)
                std::memset(img.GetBits(y), (y & 1) ? 0xAA : 0x55, img.GetEffWidth());
        }
        const std::uint64_t raw = std::uint64_t(img.GetWidth() * c.bpp / 8) * std::uint64_t(img.GetHeight());
        // Just enough for the up-front estimate to choose classic TIFF.
        const std::uint64_t guess = c.bpp < 24 ? raw : rgb == TiffRgb::Deflate ? raw / 2 : raw / 4;
        SetClassicTiffLimit(c.limit ? c.limit : guess + (64u << 10) + 16 * 1024 + 1);
        const bool ok = img.Save(dir.File("big.tif").c_str(), CXIMAGE_FORMAT_TIF, nullptr, rgb);
        SetClassicTiffLimit(0);
        ASSERT_TRUE(ok) << img.GetLastError();
        const ReadBack rb = Read(dir.File("big.tif"));
        EXPECT_TRUE(rb.big);
        ASSERT_EQ(rb.rows.size(), 1024u);
        for (std::int64_t t = 0; t < 1024 && c.bpp < 24; t += 97)
            ExpectSameRow(rb.rows[t], StoredRow(img, t), 1024, c.bpp);
        if (rgb == TiffRgb::Deflate)
            ExpectExactRgb(img, dir.File("big.tif"));
        // An ordinary save of the same image stays classic TIFF.
        ASSERT_TRUE(img.Save(dir.File("small.tif").c_str(), CXIMAGE_FORMAT_TIF));
        EXPECT_FALSE(Read(dir.File("small.tif")).big);
    }

    // A 24-bit map whose JPEG fits stays classic TIFF, although its raw bytes would not fit.
    CxImage map;
    ASSERT_TRUE(map.Create(1024, 1024, 24));
    for (std::int64_t y = 0; y < 1024; y += 64)
        std::memset(map.GetBits(y), 0xC0, map.GetEffWidth());
    SetClassicTiffLimit(1024 * 1024 * 3 / 4 + (64u << 10) + 16 * 1024 + 1);
    const bool ok = map.Save(dir.File("map.tif").c_str(), CXIMAGE_FORMAT_TIF);
    SetClassicTiffLimit(0);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(Read(dir.File("map.tif")).big);
}

// Strips compressed by several threads in bands make the file that one handle writing row after
// row makes, byte for byte, whatever the number of threads and the size of the bands (one strip,
// several, not dividing the height, the whole picture), for every depth, also when the classic
// offsets run out half-way and the file is written again as BigTIFF.
TEST(TiffSave, StripsCompressedInParallelGiveTheSameFile)
{
    TempDir dir;
    struct Layout {
        unsigned threads;
        std::size_t bandBytes;
    };
    const Layout layouts[] = {{2, 1}, {3, 20000}, {4, 70000}, {2, std::size_t(1) << 30}};
    for (std::uint32_t form : {1u, 4u, 8u, 24u, 25u}) { // 25: 24 bits lossless
        const std::uint32_t bpp = std::min(form, 24u);
        const TiffRgb rgb = form == 25 ? TiffRgb::Deflate : TiffRgb::Jpeg;
        // 1 bit: many rows a strip (Group 4); 24 bits: strips of 8 rows (JPEG) or 59 (Deflate); a
        // height that leaves a partial last strip.
        const std::int64_t width = bpp == 1 ? 3001 : 1501, height = bpp == 1 ? 1300 : 203;
        CxImage img = MakePhotoLike(width, height, bpp + 40);
        if (bpp < 24) {
            ASSERT_TRUE(img.DecreaseBpp(bpp, true));
        }
        SetTiffBandsForTests(1, 0);
        ASSERT_TRUE(img.Save(dir.File("rows.tif").c_str(), CXIMAGE_FORMAT_TIF, nullptr, rgb));
        const std::string rows = ReadAll(dir.File("rows.tif"));
        for (const Layout& l : layouts) {
            SCOPED_TRACE("form " + std::to_string(form) + " threads " + std::to_string(l.threads) + " band " +
                         std::to_string(l.bandBytes));
            SetTiffBandsForTests(l.threads, l.bandBytes);
            RowCounter progress;
            progress.expectedTotal = height;
            const bool saved = img.Save(dir.File("bands.tif").c_str(), CXIMAGE_FORMAT_TIF, &progress, rgb);
            SetTiffBandsForTests(0, 0);
            ASSERT_TRUE(saved) << img.GetLastError();
            EXPECT_TRUE(rows == ReadAll(dir.File("bands.tif")));
            EXPECT_TRUE(progress.inOrder);
            EXPECT_EQ(progress.last, height);
        }
    }

    CxImage checker;
    ASSERT_TRUE(checker.Create(1024, 1024, 1));
    for (std::int64_t y = 0; y < 1024; ++y)
        std::memset(checker.GetBits(y), (y & 1) ? 0xAA : 0x55, checker.GetEffWidth());
    SetClassicTiffLimit(128 * 1024 + (64u << 10) + 16 * 1024 + 1);
    SetTiffBandsForTests(1, 0);
    ASSERT_TRUE(checker.Save(dir.File("rows.tif").c_str(), CXIMAGE_FORMAT_TIF));
    SetTiffBandsForTests(2, 30000);
    const bool saved = checker.Save(dir.File("bands.tif").c_str(), CXIMAGE_FORMAT_TIF);
    SetTiffBandsForTests(0, 0);
    SetClassicTiffLimit(0);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(Read(dir.File("bands.tif")).big);
    EXPECT_TRUE(ReadAll(dir.File("rows.tif")) == ReadAll(dir.File("bands.tif")));
}

// The 24-bit rows go to the file red first: every width, so that the four-pixel steps and the
// pixels after them are both checked, and nothing written past the row.
TEST(TiffSave, RowsOfTwentyFourBitsAreSwappedToRedFirstExactly)
{
    TestRng rng(77);
    for (std::uint32_t width = 1; width <= 41; ++width) {
        SCOPED_TRACE("width " + std::to_string(width));
        std::vector<std::uint8_t> src(3 * width), out(3 * width + 16, 0xEE);
        for (std::uint8_t& b : src)
            b = rng.Byte();
        SwapRedBlue(src.data(), out.data(), width);
        for (std::uint32_t x = 0; x < width; ++x) {
            ASSERT_EQ(out[3 * x], src[3 * x + 2]) << x;
            ASSERT_EQ(out[3 * x + 1], src[3 * x + 1]) << x;
            ASSERT_EQ(out[3 * x + 2], src[3 * x]) << x;
        }
        for (std::size_t i = 3 * width; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << i;
    }
}
