// Saving a large mosaic: our CxImage::Save against the least a program can do to write the same
// pixels with the same tags (a bare libtiff or libpng writer), in one run, on one picture in
// memory that all read. The picture is map-like (land and sea, roads, a grid, label blocks) in
// the standard palette's colours.
//
//   bench_save [--out DIR] [--repeat N] [--side N] [--threads N] [--raw FILE] [--g4-rows N,N...] CASE...
//
// Cases: tiff8 (PackBits palette), tiff1 (Group 4, also with libtiff's default strips for
// comparison), tiff24 (JPEG quality 90), tiff24z (24 bits lossless: Deflate with the horizontal
// predictor), png8 (palette PNG), png24 (RGB PNG). Ours is timed twice:
// called directly, and as the program saves a large mosaic, on a worker thread with a progress
// that hears of every row while another thread looks at it ten times a second. --side sets the
// picture's width and height (default 16384); --threads the threads our TIFF writer compresses
// strips with (default: the writer's own choice; 1 is row after row on the saving thread); --raw writes the picture of
// the first case there (indices, or RGB for 24 bits, top row first) for a peer in another language. Every timed save
// ends with the file on disk (fsync), as ours does; one line per contender on stdout: median and best milliseconds, raw
// megabytes per second and the file size. --g4-rows adds, for tiff1, the bare writer with each of
// those rows per strip. Meant to be run by hand: at --side 60000 a case needs several gigabytes of
// memory and disk.
#include <fcntl.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imaging/palettes.h"
#include "imaging/pngwriter.h"
#include "imaging/saveprogress.h"
#include "imaging/tiffform.h"
#include "imaging/tiffwriter.h"
#include "imaging/ximage.h"

namespace {

// Palette indices of the standard 8-bit palette used for the map's features.
constexpr std::uint8_t kLand = 190, kSea = 131, kRoad = 249, kRiver = 113, kGrid = 248, kInk = 0, kWood = 182;

// A map-like picture, one row at a time, cheap enough for billions of pixels.
class MapPainter {
public:
    explicit MapPainter(std::int64_t width) : m_colShift(static_cast<std::size_t>(width))
    {
        for (std::int64_t x = 0; x < width; ++x)
            m_colShift[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(700 * std::sin(double(x) / 1300.0));
    }

    // Indices of row y (top-down) into out.
    void IndexRow(std::int64_t y, std::int64_t width, std::uint8_t* out) const
    {
        const auto rowShift = static_cast<std::int64_t>(900 * std::sin(double(y) / 1700.0));
        const bool gridRow = y % 1000 == 0;
        for (std::int64_t x = 0; x < width; ++x) {
            const std::int64_t u = x + rowShift, v = y + m_colShift[static_cast<std::size_t>(x)];
            std::uint8_t c = ((u % 9000) > 6500) != ((v % 11000) > 8000) ? kSea : kLand;
            if (c == kLand && ((u / 640) * 7 + (v / 480) * 13) % 11 == 0)
                c = kWood;
            if ((x + y / 3) % 997 < 3 || (2 * x + 5 * y) % 2999 < 4)
                c = kRoad;
            else if (std::llabs((u % 4001) - (v % 4001)) < 2)
                c = kRiver;
            if (gridRow || x % 1000 == 0)
                c = kGrid;
            // Label blocks: a few rows of glyph-like dots where a cell's hash says so.
            const std::int64_t cx = x / 48, cy = y / 20;
            if (((cx * 2654435761u) ^ (cy * 40503u)) % 37 == 0 && (x % 48) < 40 && (y % 20) < 12 &&
                (((x * 3) ^ (y * 5)) & 4))
                c = kInk;
            out[x] = c;
        }
    }

private:
    std::vector<std::int32_t> m_colShift;
};

void ForRows(std::int64_t height, const std::function<void(std::int64_t, std::int64_t)>& part)
{
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < n; ++i)
        threads.emplace_back(part, height * i / n, height * (i + 1) / n);
    for (std::thread& t : threads)
        t.join();
}

// The picture at the depth asked for, in the image object's own memory (rows bottom-up).
bool MakeMap(CxImage& img, std::int64_t side, std::uint32_t bpp)
{
    if (!img.Create(side, side, bpp))
        return false;
    if (bpp == 1) {
        const RGBQUAD white{255, 255, 255, 0}, black{0, 0, 0, 0};
        img.SetPaletteColor(0, white); // light colour first, as a saved 1-bit mosaic has it
        img.SetPaletteColor(1, black);
    } else if (bpp == 8) {
        img.SetPalette(StandardPalette(8), 256);
    }
    const RGBQUAD* pal = StandardPalette(8);
    MapPainter painter(side);
    ForRows(side, [&](std::int64_t y0, std::int64_t y1) {
        std::vector<std::uint8_t> idx(static_cast<std::size_t>(side));
        for (std::int64_t y = y0; y < y1; ++y) {
            painter.IndexRow(y, side, idx.data());
            std::uint8_t* row = img.GetBits(side - 1 - y);
            if (bpp == 8) {
                std::memcpy(row, idx.data(), idx.size());
            } else if (bpp == 24) {
                for (std::int64_t x = 0; x < side; ++x) {
                    const RGBQUAD c = pal[idx[static_cast<std::size_t>(x)]];
                    const int shade = static_cast<int>((x >> 6) & 7) - 4; // a gentle relief
                    row[3 * x + 0] = static_cast<std::uint8_t>(std::clamp(c.rgbBlue + shade, 0, 255));
                    row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(c.rgbGreen + shade, 0, 255));
                    row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(c.rgbRed + shade, 0, 255));
                }
            } else { // 1 bit: ink black, sea hatched, land white
                std::memset(row, 0, img.GetEffWidth());
                for (std::int64_t x = 0; x < side; ++x) {
                    const std::uint8_t c = idx[static_cast<std::size_t>(x)];
                    const bool ink = c == kInk || c == kRoad || c == kGrid || c == kRiver ||
                                     (c == kSea && (x + y) % 6 == 0) || (c == kWood && (x % 4 == 0 && y % 4 == 0));
                    if (ink)
                        row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
                }
            }
        }
    });
    return true;
}

bool SyncFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    const bool ok = fd >= 0 && fsync(fd) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

// The bare libtiff writer: the tags our file has, one scanline at a time from one row buffer.
// rowsPerStrip 0: libtiff's default strip size (rounded to 8 rows for JPEG). deflate: 24 bits as
// Deflate with the horizontal predictor, a strip at a time (so that libtiff uses libdeflate).
bool BareTiff(const CxImage& img, const std::string& path, std::uint32_t rowsPerStrip, bool deflate = false)
{
    TIFF* tif = TIFFOpen(path.c_str(), "wl");
    if (!tif)
        return false;
    const std::uint32_t bpp = img.GetBpp();
    const auto width = static_cast<std::uint32_t>(img.GetWidth());
    const auto height = static_cast<std::uint32_t>(img.GetHeight());
    const bool rgb = bpp == 24;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, rgb ? 8 : bpp);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, rgb ? 3 : 1);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 rgb ? PHOTOMETRIC_RGB : (bpp == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_PALETTE));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 96.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 96.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::uint32_t rows = rowsPerStrip ? rowsPerStrip : TIFFDefaultStripSize(tif, 0);
    const std::uint16_t compression = deflate ? COMPRESSION_ADOBE_DEFLATE
                                      : rgb   ? COMPRESSION_JPEG
                                              : (bpp == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_PACKBITS);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (deflate) {
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 6);
    } else if (rgb) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
        rows = (rows + 7) / 8 * 8;
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows);
    if (bpp == 8) {
        std::vector<std::uint16_t> map(3 * 256);
        for (std::uint32_t i = 0; i < 256; ++i) {
            const RGBQUAD c = img.GetPaletteColor(i);
            map[i] = static_cast<std::uint16_t>(c.rgbRed * 257);
            map[256 + i] = static_cast<std::uint16_t>(c.rgbGreen * 257);
            map[512 + i] = static_cast<std::uint16_t>(c.rgbBlue * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bpp + 7) / 8;
    std::vector<std::uint8_t> buf(rowBytes * (deflate ? rows : 1));
    bool ok = true;
    for (std::uint32_t r = 0, s = 0; deflate && r < height && ok; r += rows, ++s) {
        const std::uint32_t n = std::min(rows, height - r);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint8_t* src = img.GetBits(static_cast<std::int64_t>(height - 1 - r - i));
            std::uint8_t* d = buf.data() + rowBytes * i;
            for (std::uint32_t x = 0; x < width; ++x, src += 3, d += 3) {
                d[0] = src[2];
                d[1] = src[1];
                d[2] = src[0];
            }
        }
        ok = TIFFWriteEncodedStrip(tif, s, buf.data(), static_cast<tmsize_t>(rowBytes * n)) >= 0;
    }
    for (std::uint32_t r = 0; !deflate && r < height && ok; ++r) {
        const std::uint8_t* src = img.GetBits(static_cast<std::int64_t>(height - 1 - r));
        if (rgb) {
            std::uint8_t* d = buf.data();
            for (std::uint32_t x = 0; x < width; ++x, src += 3, d += 3) {
                d[0] = src[2];
                d[1] = src[1];
                d[2] = src[0];
            }
        } else {
            std::memcpy(buf.data(), src, rowBytes);
        }
        ok = TIFFWriteScanline(tif, buf.data(), r, 0) == 1;
    }
    TIFFClose(tif);
    return ok && SyncFile(path);
}

// The bare libpng writer: the same colour type, palette, filters and zlib level as ours, one row
// at a time from one row buffer.
bool BarePng(const CxImage& img, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const std::uint32_t bpp = img.GetBpp();
    const auto width = static_cast<png_uint_32>(img.GetWidth());
    const auto height = static_cast<png_uint_32>(img.GetHeight());
    std::vector<std::uint8_t> buf((static_cast<std::size_t>(width) * bpp + 7) / 8);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    const bool palette = bpp != 24;
    png_set_IHDR(png, info, width, height, palette ? static_cast<int>(bpp) : 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        png_color colours[256];
        const std::uint32_t n = 1u << bpp;
        for (std::uint32_t i = 0; i < n; ++i) {
            const RGBQUAD c = img.GetPaletteColor(i);
            colours[i] = png_color{c.rgbRed, c.rgbGreen, c.rgbBlue};
        }
        png_set_PLTE(png, info, colours, static_cast<int>(n));
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_PAETH);
    }
    png_set_compression_level(png, kPngCompressionLevel);
    png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (png_uint_32 r = 0; r < height; ++r) {
        const std::uint8_t* src = img.GetBits(static_cast<std::int64_t>(height - 1 - r));
        if (palette) {
            std::memcpy(buf.data(), src, buf.size());
        } else {
            std::uint8_t* d = buf.data();
            for (png_uint_32 x = 0; x < width; ++x, src += 3, d += 3) {
                d[0] = src[2];
                d[1] = src[1];
                d[2] = src[0];
            }
        }
        png_write_row(png, buf.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    const bool ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    return std::fclose(f) == 0 && ok;
}

// Ours as the program runs a large save: on a worker thread, every row reported to a progress
// that another thread reads ten times a second, as the progress dialog does.
bool SaveOnWorker(CxImage& img, const std::string& path, std::uint32_t format, TiffRgb rgb)
{
    class Progress : public CSaveProgress {
    public:
        bool OnRows(std::int64_t done, std::int64_t total) override
        {
            m_total.store(total, std::memory_order_relaxed);
            m_done.store(done, std::memory_order_relaxed);
            return !m_cancel.load(std::memory_order_relaxed);
        }
        std::atomic<std::int64_t> m_done{0}, m_total{0};
        std::atomic<bool> m_cancel{false};
    } progress;
    img.PrepareSave(format);
    bool ok = false, finished = false;
    std::mutex mutex;
    std::condition_variable ended;
    std::thread worker([&] {
        const bool saved = img.Save(path.c_str(), format, &progress, rgb);
        const std::lock_guard<std::mutex> lock(mutex);
        ok = saved;
        finished = true;
        ended.notify_one();
    });
    std::int64_t shown = 0;
    std::unique_lock<std::mutex> lock(mutex);
    while (!ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished; }))
        shown = progress.m_done.load(std::memory_order_relaxed);
    lock.unlock();
    (void)shown;
    worker.join();
    return ok;
}

bool WriteRaw(const CxImage& img, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const std::size_t rowBytes = (static_cast<std::size_t>(img.GetWidth()) * img.GetBpp() + 7) / 8;
    std::vector<std::uint8_t> buf(rowBytes);
    bool ok = true;
    for (std::int64_t r = 0; r < img.GetHeight() && ok; ++r) {
        const std::uint8_t* src = img.GetBits(img.GetHeight() - 1 - r);
        std::memcpy(buf.data(), src, rowBytes);
        if (img.GetBpp() == 24)
            for (std::size_t x = 0; x + 2 < rowBytes; x += 3)
                std::swap(buf[x], buf[x + 2]);
        ok = std::fwrite(buf.data(), 1, rowBytes, f) == rowBytes;
    }
    return std::fclose(f) == 0 && ok;
}

long long FileSize(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Processor time of the whole process (every thread), user and system, in milliseconds: on a
// busy machine the wall-clock time says more about the neighbours than about the writer.
double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct Contender {
    const char* who;
    std::string path;
    std::function<bool()> save;
};

// The contenders take turns, one save each per round, so that a busy moment of the machine falls
// on all of them alike rather than on whoever ran then.
void Measure(const char* what, const CxImage& img, int repeat, const std::vector<Contender>& contenders)
{
    std::vector<std::vector<double>> ms(contenders.size()), cpu(contenders.size());
    std::vector<long long> sizes(contenders.size(), -1);
    std::vector<bool> failed(contenders.size(), false);
    for (int r = 0; r < repeat; ++r) {
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            if (failed[i])
                continue;
            const Contender& c = contenders[i];
            unlink(c.path.c_str());
            const double cpu0 = CpuMs();
            const auto t0 = std::chrono::steady_clock::now();
            failed[i] = !c.save();
            ms[i].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            cpu[i].push_back(CpuMs() - cpu0);
            sizes[i] = FileSize(c.path);
            unlink(c.path.c_str());
        }
    }
    const double raw = double(img.GetWidth()) * double(img.GetHeight()) * img.GetBpp() / 8;
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        if (failed[i]) {
            std::printf("%s %s FAILED\n", contenders[i].who, what);
            continue;
        }
        std::sort(ms[i].begin(), ms[i].end());
        std::sort(cpu[i].begin(), cpu[i].end());
        const double median = ms[i][ms[i].size() / 2];
        std::printf("%-28s %-8s side=%lld runs=%d median_ms=%.0f best_ms=%.0f cpu_ms=%.0f MBps=%.1f file_bytes=%lld "
                    "raw_bytes=%.0f\n",
                    contenders[i].who, what, static_cast<long long>(img.GetWidth()), repeat, median, ms[i].front(),
                    cpu[i][cpu[i].size() / 2], raw / 1e6 / (median / 1e3), sizes[i], raw);
    }
    std::fflush(stdout);
}

int Usage()
{
    std::fprintf(stderr, "usage: bench_save [--out DIR] [--repeat N] [--side N] [--threads N] [--raw FILE] "
                         "[--g4-rows N,N...] tiff8|tiff1|tiff24|tiff24z|png8|png24...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outDir = "/tmp";
    int repeat = 3;
    std::int64_t side = 16384;
    std::vector<std::string> cases;
    std::string raw;
    unsigned threads = 0;
    std::vector<std::uint32_t> g4Rows;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argc)
                return Usage();
            const std::string v = argv[++i];
            if (a == "--out")
                outDir = v;
            else if (a == "--repeat")
                repeat = std::max(1, std::atoi(v.c_str()));
            else if (a == "--threads")
                threads = static_cast<unsigned>(std::max(1, std::atoi(v.c_str())));
            else if (a == "--raw")
                raw = v;
            else if (a == "--g4-rows")
                for (std::size_t at = 0; at < v.size();) {
                    const std::size_t comma = std::min(v.find(',', at), v.size());
                    g4Rows.push_back(
                        static_cast<std::uint32_t>(std::max(1, std::atoi(v.substr(at, comma - at).c_str()))));
                    at = comma + 1;
                }
            else if (a == "--side")
                side = std::max<std::int64_t>(8, std::atoll(v.c_str()));
            else
                return Usage();
        } else {
            cases.push_back(a);
        }
    }
    if (cases.empty())
        return Usage();
    SetTiffBandsForTests(threads, 0);
    TIFFSetWarningHandler(nullptr);
    std::deque<std::string> names; // of the contenders named at run time
    for (const std::string& c : cases) {
        const bool png = c.rfind("png", 0) == 0;
        const bool deflate = c == "tiff24z";
        const TiffRgb rgb = deflate ? TiffRgb::Deflate : TiffRgb::Jpeg;
        const std::uint32_t bpp = c == "tiff1" ? 1 : (c == "tiff24" || c == "tiff24z" || c == "png24") ? 24 : 8;
        const std::uint32_t format = png ? CXIMAGE_FORMAT_PNG : CXIMAGE_FORMAT_TIF;
        CxImage img;
        const auto t0 = std::chrono::steady_clock::now();
        if (!MakeMap(img, side, bpp)) {
            std::fprintf(stderr, "bench_save: cannot make a %lld x %lld picture\n", static_cast<long long>(side),
                         static_cast<long long>(side));
            return 1;
        }
        std::fprintf(stderr, "bench_save: %s picture made in %.1f s\n", c.c_str(),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!raw.empty()) {
            if (!WriteRaw(img, raw)) {
                std::fprintf(stderr, "bench_save: cannot write %s\n", raw.c_str());
                return 1;
            }
            raw.clear();
        }
        const std::string ext = png ? ".png" : ".tif";
        const std::string ours = outDir + "/bench-save-ours" + ext;
        const std::string bare = outDir + "/bench-save-bare" + ext;
        std::vector<Contender> contenders = {
            {"ours", ours, [&] { return img.Save(ours.c_str(), format, nullptr, rgb); }},
            {"ours-worker-progress", ours, [&] { return SaveOnWorker(img, ours, format, rgb); }},
        };
        if (png) {
            contenders.push_back({"bare-libpng", bare, [&] { return BarePng(img, bare); }});
        } else {
            // Ours as before its strips were compressed by every core: row after row on one thread.
            contenders.push_back({"ours-one-thread", ours, [&] {
                                      SetTiffBandsForTests(1, 0);
                                      const bool saved = img.Save(ours.c_str(), format, nullptr, rgb);
                                      SetTiffBandsForTests(threads, 0);
                                      return saved;
                                  }});
            const std::uint32_t bareRows = bpp == 1  ? Group4RowsPerStrip(side)
                                           : deflate ? DecideTiffForm(img, rgb).rowsPerStrip
                                                     : 0;
            contenders.push_back({"bare-libtiff", bare, [&] { return BareTiff(img, bare, bareRows, deflate); }});
            if (c == "tiff1") // libtiff's default strips, as 1-bit files were written before
                contenders.push_back({"bare-libtiff-default-strips", bare, [&] { return BareTiff(img, bare, 0); }});
            for (const std::uint32_t rows : c == "tiff1" ? g4Rows : std::vector<std::uint32_t>()) {
                names.push_back("bare-libtiff-rows-" + std::to_string(rows));
                contenders.push_back(
                    {names.back().c_str(), bare, [&img, &bare, rows] { return BareTiff(img, bare, rows); }});
            }
        }
        Measure(c.c_str(), img, repeat, contenders);
    }
    return 0;
}
