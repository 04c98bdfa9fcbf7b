// The yardstick for the image object's TIFF writer: the least a program can do to write the same
// pixels with the same tags through libtiff. It holds the picture in memory the way the image
// object does (rows bottom-up, each padded to four bytes, 24-bit pixels blue first) and writes it
// top row first, one scanline at a time from a single row buffer, swapping red and blue for
// 24 bits. Our Save should stay within a few percent of this.
//
//   bench_tiff_minimal [--out DIR] [--repeat N] [--palette FILE] [--only 8|24] [--fsync]
//
// With --fsync the timed work ends with the file's data on disk (an fsync after closing), which
// is what a save that must not lose the previous file pays on top of the bare write.
//
// Cases: a 16384 x 16384 8-bit palette mosaic (PackBits) and an 8192 x 8192 24-bit one (JPEG,
// quality 90). One line per case on stdout, with the median time and raw pixel megabytes per second.
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "palette_file.h"
#include "photo.h"

namespace {

struct Picture {
    std::int64_t width = 0, height = 0;
    int bpp = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> bits; // bottom-up rows
};

Picture MakePicture(std::int64_t width, std::int64_t height, int bpp)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.bpp = bpp;
    p.stride = static_cast<std::size_t>((width * bpp + 31) / 32 * 4);
    p.bits.resize(p.stride * static_cast<std::size_t>(height));
    benchphoto::Generator gen(width);
    std::vector<std::uint8_t> scratch;
    for (std::int64_t y = 0; y < height; ++y) {
        std::uint8_t* row = p.bits.data() + static_cast<std::size_t>(height - 1 - y) * p.stride;
        if (bpp == 8)
            gen.IndexRow(y, row, scratch);
        else
            gen.Row(y, row, false);
    }
    return p;
}

bool WriteTiff(const Picture& p, const std::array<benchphoto::Rgb, 256>& pal, const std::string& path, bool sync)
{
    TIFF* tif = TIFFOpen(path.c_str(), "wl");
    if (!tif)
        return false;
    const bool rgb = p.bpp == 24;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(p.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(p.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, rgb ? 8 : p.bpp);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, rgb ? 3 : 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_PALETTE);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 96.0);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 96.0);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The strip size comes from libtiff before the compression is chosen; JPEG needs whole
    // 8-row blocks per strip.
    std::uint32_t rows = TIFFDefaultStripSize(tif, 0);
    if (rgb)
        rows = (rows + 7) / 8 * 8;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    if (rgb) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
        std::array<std::uint16_t, 256> r{}, g{}, b{};
        for (std::size_t i = 0; i < 256; ++i) {
            r[i] = static_cast<std::uint16_t>(pal[i].r * 257);
            g[i] = static_cast<std::uint16_t>(pal[i].g * 257);
            b[i] = static_cast<std::uint16_t>(pal[i].b * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }

    const std::size_t rowBytes = static_cast<std::size_t>(p.width * p.bpp / 8);
    std::vector<std::uint8_t> buf(rowBytes);
    bool ok = true;
    for (std::int64_t y = 0; y < p.height && ok; ++y) {
        const std::uint8_t* src = p.bits.data() + static_cast<std::size_t>(p.height - 1 - y) * p.stride;
        if (rgb) {
            std::uint8_t* d = buf.data();
            for (std::int64_t x = 0; x < p.width; ++x, src += 3, d += 3) {
                d[0] = src[2];
                d[1] = src[1];
                d[2] = src[0];
            }
        } else {
            std::memcpy(buf.data(), src, rowBytes);
        }
        ok = TIFFWriteScanline(tif, buf.data(), static_cast<std::uint32_t>(y), 0) == 1;
    }
    TIFFClose(tif);
    if (ok && sync) {
        const int fd = open(path.c_str(), O_RDONLY);
        ok = fd >= 0 && fsync(fd) == 0;
        if (fd >= 0)
            close(fd);
    }
    return ok;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: bench_tiff_minimal [--out DIR] [--repeat N] [--palette FILE] [--only 8|24] [--fsync]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outDir = "/tmp";
    std::string palettePath = TILMAK_BENCH_PALETTE;
    int repeat = 3;
    int only = 0;
    bool sync = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--fsync") {
            sync = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        if (a == "--out")
            outDir = argv[++i];
        else if (a == "--repeat")
            repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--palette")
            palettePath = argv[++i];
        else if (a == "--only")
            only = std::atoi(argv[++i]);
        else
            return Usage();
    }
    std::array<benchphoto::Rgb, 256> pal{};
    if (!benchphoto::LoadPalette8(palettePath, pal)) {
        std::fprintf(stderr, "bench_tiff_minimal: cannot read the palette %s\n", palettePath.c_str());
        return 2;
    }

    struct Case {
        int bpp;
        std::int64_t side;
        const char* compression;
    };
    const Case cases[] = {{8, 16384, "packbits"}, {24, 8192, "jpeg"}};
    for (const Case& c : cases) {
        if (only && only != c.bpp)
            continue;
        const Picture pic = MakePicture(c.side, c.side, c.bpp);
        const std::string path = outDir + "/minimal-" + std::to_string(c.bpp) + ".tif";
        std::vector<double> ms;
        for (int r = 0; r < repeat; ++r) {
            unlink(path.c_str()); // start from no file, as the image object's save does in effect
            const auto t0 = std::chrono::steady_clock::now();
            if (!WriteTiff(pic, pal, path, sync)) {
                std::fprintf(stderr, "bench_tiff_minimal: writing %s failed\n", path.c_str());
                return 1;
            }
            const auto t1 = std::chrono::steady_clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        const double raw = static_cast<double>(c.side) * static_cast<double>(c.side) * c.bpp / 8;
        struct stat st {};
        stat(path.c_str(), &st);
        std::printf("minimal bpp=%d width=%lld height=%lld compression=%s fsync=%d runs=%d median_ms=%.1f "
                    "best_ms=%.1f MBps=%.1f file_bytes=%lld\n",
                    c.bpp, static_cast<long long>(c.side), static_cast<long long>(c.side), c.compression, sync ? 1 : 0,
                    repeat, median, ms.front(), raw / 1e6 / (median / 1e3), static_cast<long long>(st.st_size));
        std::fflush(stdout);
        unlink(path.c_str());
    }
    return 0;
}
