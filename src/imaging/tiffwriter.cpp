// The TIFF writer behind CxImage::Save: the mosaic as a single-image TIFF through libtiff.
//
// Form of the file by depth: 1 bit CCITT Group 4, white is zero; 4 bits uncompressed and 8 bits
// PackBits, with a colour map (or black-is-zero for a plain gray ramp palette); 24 bits RGB, JPEG at
// quality 90 or, when asked for, Deflate with the horizontal predictor. Rows go from the top of the
// picture down; their strips are compressed by every core (tiffbands.h), the file the same as one
// written on one thread.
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
#include <new>
#include <string>
#include <vector>

#include "imaging/saveprogress.h"
#include "imaging/tiffbands.h"
#include "imaging/tiffform.h"
#include "imaging/tiffsink.h"
#include "imaging/tiffwriter.h"
#include "imaging/ximage.h"

namespace {

constexpr std::uint64_t kClassicLimit = 0xFFFFFFFFull;
std::uint64_t g_classicLimit = kClassicLimit;

int Gray(const RGBQUAD& c)
{
    return (c.rgbRed * 306 + c.rgbGreen * 601 + c.rgbBlue * 117) / 1024;
}

// Row after row (or strip after strip) through the file's own handle, on this thread.
WriteResult WriteRows(TIFF* tif, const CxImage& img, const TiffForm& form, CSaveProgress* progress)
{
    const auto height = static_cast<std::uint32_t>(img.GetHeight());
    if (form.wholeStrips)
        return WriteStrips(tif, img, form, 0, height, [progress, height](std::uint32_t done) {
            return !progress || progress->OnRows(done, height);
        });
    std::vector<std::uint8_t> row(form.rowBytes);
    for (std::uint32_t r = 0; r < height; ++r) {
        TiffRow(img, form, r, row.data());
        if (TIFFWriteScanline(tif, row.data(), r, 0) < 0)
            return WriteResult::Failed;
        if (progress && !progress->OnRows(std::int64_t(r) + 1, height))
            return WriteResult::Cancelled;
    }
    return WriteResult::Ok;
}

WriteResult WriteTiffOnce(const CxImage& img, TiffRgb rgb, TiffSink& sink, bool big, const char* name,
                          CSaveProgress* progress, WriteFailure& bandFailure)
{
    TIFF* tif = OpenTiffSink(sink, name, big);
    if (!tif)
        return WriteResult::InitFailed;
    WriteResult result = WriteResult::Failed;
    try {
        const TiffForm form = DecideTiffForm(img, rgb);
        SetTiffTags(tif, form, static_cast<std::uint32_t>(img.GetHeight()));
        const TiffBands bands = ChooseTiffBands(form);
        result = bands.threads > 1 ? WriteTiffBands(tif, img, form, bands, progress, bandFailure)
                                   : WriteRows(tif, img, form, progress);
    } catch (const std::bad_alloc&) {
        bandFailure = {ENOMEM, "out of memory"};
        result = WriteResult::Failed;
    }
    if (result == WriteResult::Ok && !TIFFFlush(tif))
        result = WriteResult::Failed;
    TIFFClose(tif);
    return result;
}

// A bound on the file size for the formats whose output size is known in advance, a guess for the
// others; a classic write that overflows anyway is redone as BigTIFF. Group 4 is guessed at the
// raw size. JPEG at quality 90 keeps far less than a quarter of the raw bytes of a map: guessing
// the raw size made every 24-bit mosaic past 1.4 gigapixels a BigTIFF, which many programs cannot
// read, where a classic file held it with room to spare. Deflate keeps every pixel: a map with
// large plain areas takes far less than half its raw bytes, a photograph more.
std::uint64_t ExpectedSize(const CxImage& img, TiffRgb rgb)
{
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(img.GetWidth()) * img.GetBpp() + 7) / 8;
    const std::uint64_t h = static_cast<std::uint64_t>(img.GetHeight());
    const std::uint64_t raw = rowBytes * h;
    if (img.GetBpp() == 8)
        return raw + raw / 128 + h; // PackBits' worst case
    if (img.GetBpp() == 24)
        return rgb == TiffRgb::Deflate ? raw / 2 : raw / 4;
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

WriteResult WriteTiff(const CxImage& img, int fd, const char* name, CSaveProgress* progress, WriteFailure& failure,
                      TiffRgb rgb)
{
    if (img.GetWidth() > 0xFFFFFFFFll || img.GetHeight() > 0xFFFFFFFFll) {
        failure = {EFBIG, "the picture is too large for a TIFF file"};
        return WriteResult::Failed;
    }
    const std::uint64_t limit = g_classicLimit;
    // Room for the directory, the colour map and the strip tables besides the pixel data.
    const std::uint64_t overhead = (std::uint64_t(64) << 10) + 16 * static_cast<std::uint64_t>(img.GetHeight());
    bool big = ExpectedSize(img, rgb) + overhead > limit;
    TiffSink sink;
    sink.fd = fd;
    WriteResult result = WriteResult::Failed;
    WriteFailure bandFailure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        sink.Reset(big ? 0 : limit);
        bandFailure = WriteFailure();
        if (attempt > 0 && ftruncate(sink.fd, 0) != 0) {
            sink.err = errno;
            result = WriteResult::Failed;
            break;
        }
        result = WriteTiffOnce(img, rgb, sink, big, name, progress, bandFailure);
        if (result == WriteResult::Ok || big || !sink.overflow)
            break;
        big = true; // the classic offsets ran out: write it again as BigTIFF
    }
    if (sink.err)
        failure = {sink.err, std::string("cannot write ") + name + ": " + std::strerror(sink.err)};
    else if (!sink.errors.empty())
        failure = {0, sink.errors};
    else
        failure = bandFailure;
    return result;
}
