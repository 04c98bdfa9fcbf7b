// The TIFF writer behind CxImage::Save: the mosaic as a single-image TIFF through libtiff.
//
// Form of the file by depth: 1 bit CCITT Group 4, white is zero; 4 bits uncompressed and 8 bits
// PackBits, with a colour map (or black-is-zero for a plain gray ramp palette); 24 bits JPEG at
// quality 90, RGB. Rows go from the top of the picture down, one scanline at a time through a
// single row buffer.
//
// A mosaic too big for the 32-bit offsets of classic TIFF is written as BigTIFF. A failure carries
// its reason: the system's error number where a write failed, else libtiff's own message.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/saveprogress.h"
#include "imaging/tiffwriter.h"
#include "imaging/ximage.h"

namespace {

constexpr std::uint64_t kClassicLimit = 0xFFFFFFFFull;
constexpr std::uint64_t kWritebackChunk = std::uint64_t(8) << 20;
std::uint64_t g_classicLimit = kClassicLimit;

// The destination of libtiff's writes: our own file descriptor, with the size tracked so that a
// classic file that would pass the offset limit is refused and retried as BigTIFF.
struct Sink {
    int fd = -1;
    std::uint64_t pos = 0;
    std::uint64_t limit = 0;  // 0: none
    std::uint64_t queued = 0; // bytes before this offset are already on their way to the disk
    bool overflow = false;
    int err = 0; // errno of the first write that failed
    std::string errors;
};

tmsize_t SinkRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<Sink*>(h);
    const ssize_t got = pread(s->fd, buf, static_cast<std::size_t>(n), static_cast<off_t>(s->pos));
    if (got > 0)
        s->pos += static_cast<std::uint64_t>(got);
    return got;
}

tmsize_t SinkWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<Sink*>(h);
    if (s->limit && s->pos + static_cast<std::uint64_t>(n) > s->limit) {
        s->overflow = true;
        errno = EFBIG;
        return -1;
    }
    const char* p = static_cast<const char*>(buf);
    tmsize_t left = n;
    while (left > 0) {
        const ssize_t put = pwrite(s->fd, p, static_cast<std::size_t>(left), static_cast<off_t>(s->pos));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (!s->err)
                s->err = put < 0 ? errno : ENOSPC;
            return -1;
        }
        p += put;
        left -= put;
        s->pos += static_cast<std::uint64_t>(put);
    }
    // Start writing back what has piled up, so that the fsync before the rename has little left
    // to wait for: the disk works while the next rows are compressed.
    if (s->pos > s->queued + kWritebackChunk) {
        sync_file_range(s->fd, static_cast<off_t>(s->queued), static_cast<off_t>(s->pos - s->queued),
                        SYNC_FILE_RANGE_WRITE);
        s->queued = s->pos;
    }
    return n;
}

toff_t SinkSeek(thandle_t h, toff_t off, int whence)
{
    auto* s = static_cast<Sink*>(h);
    switch (whence) {
    case SEEK_SET:
        s->pos = off;
        break;
    case SEEK_CUR:
        s->pos += off;
        break;
    case SEEK_END: {
        struct stat st {};
        if (fstat(s->fd, &st) != 0)
            return static_cast<toff_t>(-1);
        s->pos = static_cast<std::uint64_t>(st.st_size) + off;
        break;
    }
    default:
        return static_cast<toff_t>(-1);
    }
    return s->pos;
}

int SinkClose(thandle_t)
{
    return 0;
} // the descriptor is ours to close

toff_t SinkSize(thandle_t h)
{
    struct stat st {};
    return fstat(static_cast<Sink*>(h)->fd, &st) == 0 ? static_cast<toff_t>(st.st_size) : 0;
}

int SinkMap(thandle_t, void**, toff_t*)
{
    return 0;
}
void SinkUnmap(thandle_t, void*, toff_t) {}

int CollectError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    char text[512];
    vsnprintf(text, sizeof text, fmt, ap);
    auto* s = static_cast<Sink*>(user);
    if (!s->errors.empty())
        s->errors += "; ";
    if (module)
        s->errors += std::string(module) + ": ";
    s->errors += text;
    if (std::strstr(text, "Maximum TIFF file size exceeded"))
        s->overflow = true;
    return 1; // handled: nothing goes to stderr
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

int Gray(const RGBQUAD& c)
{
    return (c.rgbRed * 306 + c.rgbGreen * 601 + c.rgbBlue * 117) / 1024;
}

bool IsGrayRamp(const CxImage& img)
{
    const std::uint32_t n = 1u << img.GetBpp();
    for (std::uint32_t i = 0; i < n; ++i) {
        const RGBQUAD c = img.GetPaletteColor(i);
        if (c.rgbRed != i || c.rgbGreen != i || c.rgbBlue != i)
            return false;
    }
    return true;
}

WriteResult WriteTiffOnce(const CxImage& img, Sink& sink, bool big, const char* name, CSaveProgress* progress)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, CollectError, &sink);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, IgnoreWarning, nullptr);
    TIFF* tif = TIFFClientOpenExt(name, big ? "w8l" : "wl", &sink, SinkRead, SinkWrite, SinkSeek, SinkClose, SinkSize,
                                  SinkMap, SinkUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif)
        return WriteResult::InitFailed;

    const std::uint32_t bpp = img.GetBpp();
    const auto width = static_cast<std::uint32_t>(img.GetWidth());
    const auto height = static_cast<std::uint32_t>(img.GetHeight());

    std::uint16_t photometric = PHOTOMETRIC_RGB;
    std::uint16_t compression = COMPRESSION_JPEG;
    if (bpp == 1) {
        photometric = PHOTOMETRIC_MINISWHITE;
        compression = COMPRESSION_CCITTFAX4; // bit value 0 is the light colour: PrepareSave saw to it
    } else if (bpp == 4 || bpp == 8) {
        photometric = IsGrayRamp(img) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
        compression = bpp == 4 ? COMPRESSION_NONE : COMPRESSION_PACKBITS;
    }
    const std::uint16_t spp = bpp == 24 ? 3 : 1;
    const std::uint16_t bps = bpp == 24 ? 8 : static_cast<std::uint16_t>(bpp);

    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(img.GetXDPI()));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(img.GetYDPI()));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The strip size is libtiff's default, taken before the compression is set.
    std::uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_CCITTFAX4)
        rowsPerStrip = std::max(rowsPerStrip, Group4RowsPerStrip(width));
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
        rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    if (photometric == PHOTOMETRIC_PALETTE) {
        const std::uint32_t n = 1u << bps;
        std::vector<std::uint16_t> map(3 * n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const RGBQUAD c = img.GetPaletteColor(i);
            map[i] = static_cast<std::uint16_t>(c.rgbRed * 257);
            map[n + i] = static_cast<std::uint16_t>(c.rgbGreen * 257);
            map[2 * n + i] = static_cast<std::uint16_t>(c.rgbBlue * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }

    bool ok = true, cancelled = false;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bpp + 7) / 8;
    std::vector<std::uint8_t> row;
    try {
        row.resize(rowBytes);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    for (std::uint32_t r = 0; ok && r < height; ++r) {
        // Row r from the top is stored row height - 1 - r.
        const std::uint8_t* src = img.GetBits(static_cast<std::int64_t>(height - 1 - r));
        if (bpp == 24) {
            std::uint8_t* d = row.data();
            for (std::uint32_t x = 0; x < width; ++x, d += 3, src += 3) {
                d[0] = src[2];
                d[1] = src[1];
                d[2] = src[0];
            }
        } else {
            std::memcpy(row.data(), src, rowBytes);
        }
        if (TIFFWriteScanline(tif, row.data(), r, 0) < 0)
            ok = false;
        else if (progress && !progress->OnRows(std::int64_t(r) + 1, height))
            ok = false, cancelled = true;
    }
    if (ok && !TIFFFlush(tif))
        ok = false;
    TIFFClose(tif);
    if (cancelled)
        return WriteResult::Cancelled;
    return ok ? WriteResult::Ok : WriteResult::Failed;
}

// A bound on the file size for the formats whose output size is known in advance; for JPEG and
// Group 4 the raw size is the guess, and a classic write that overflows anyway is redone.
std::uint64_t ExpectedSize(const CxImage& img)
{
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(img.GetWidth()) * img.GetBpp() + 7) / 8;
    const std::uint64_t h = static_cast<std::uint64_t>(img.GetHeight());
    const std::uint64_t raw = rowBytes * h;
    if (img.GetBpp() == 8)
        return raw + raw / 128 + h; // PackBits' worst case
    return raw;
}

} // namespace

std::uint32_t Group4RowsPerStrip(std::int64_t width)
{
    // Group 4 codes each row against the one above, and the first row of a strip against a blank
    // line: with libtiff's default of 8 KiB a strip, a map wider than 65,536 pixels got one row
    // per strip, every row coded as if alone, slower and larger than the raw bitmap. Strips of at
    // least 1 MiB of raw rows make that reset rare.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) + 7) / 8;
    constexpr std::uint64_t kStripBytes = std::uint64_t(1) << 20;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (kStripBytes + rowBytes - 1) / rowBytes));
}

void SetClassicTiffLimit(std::uint64_t bytes)
{
    g_classicLimit = bytes ? bytes : kClassicLimit;
}

bool LighterColourFirst(CxImage& img)
{
    if (img.GetBpp() != 1 || !img.IsValid())
        return false;
    // The swap is made on the image itself: its palette and bits change together, so it looks the
    // same afterwards.
    const RGBQUAD p0 = img.GetPaletteColor(0), p1 = img.GetPaletteColor(1);
    if (Gray(p0) >= Gray(p1))
        return false;
    img.SetPaletteColor(0, p1);
    img.SetPaletteColor(1, p0);
    std::uint8_t* bits = img.GetBits(0);
    const std::size_t size = img.GetSize();
    for (std::size_t i = 0; i < size; ++i)
        bits[i] = static_cast<std::uint8_t>(~bits[i]);
    return true;
}

WriteResult WriteTiff(const CxImage& img, int fd, const char* name, CSaveProgress* progress, WriteFailure& failure)
{
    if (img.GetWidth() > 0xFFFFFFFFll || img.GetHeight() > 0xFFFFFFFFll) {
        failure = {EFBIG, "the picture is too large for a TIFF file"};
        return WriteResult::Failed;
    }
    const std::uint64_t limit = g_classicLimit;
    // Room for the directory, the colour map and the strip tables besides the pixel data.
    const std::uint64_t overhead = (std::uint64_t(64) << 10) + 16 * static_cast<std::uint64_t>(img.GetHeight());
    bool big = ExpectedSize(img) + overhead > limit;
    Sink sink;
    sink.fd = fd;
    WriteResult result = WriteResult::Failed;
    for (int attempt = 0; attempt < 2; ++attempt) {
        sink.pos = 0;
        sink.queued = 0;
        sink.overflow = false;
        sink.err = 0;
        sink.errors.clear();
        sink.limit = big ? 0 : limit;
        if (attempt > 0 && ftruncate(sink.fd, 0) != 0) {
            sink.err = errno;
            result = WriteResult::Failed;
            break;
        }
        result = WriteTiffOnce(img, sink, big, name, progress);
        if (result == WriteResult::Ok || big || !sink.overflow)
            break;
        big = true; // the classic offsets ran out: write it again as BigTIFF
    }
    if (sink.err)
        failure = {sink.err, std::string("cannot write ") + name + ": " + std::strerror(sink.err)};
    else
        failure = {0, sink.errors};
    return result;
}
