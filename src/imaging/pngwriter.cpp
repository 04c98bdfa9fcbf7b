// The mosaic as a PNG file through libpng, row by row from the image's own rows (no copy of the
// picture): palette PNG for 1, 4 and 8 bits with the image's palette, RGB for 24 bits, 96 dpi
// recorded as pixels per metre.
//
// Palette rows are stored as PNG packs them (most significant bits first), so they go out as they
// are; 24-bit rows are blue first and libpng is told so. Palette pictures are written without
// row filters, which only cost time on indices, and 24-bit ones with the Sub and Paeth filters,
// which suit maps and photos; zlib works at a level that keeps the save near the disk's speed.
#include "imaging/pngwriter.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <string>

#include "imaging/saveprogress.h"
#include "imaging/ximage.h"

namespace {

struct PngSink {
    int fd = -1;
    int err = 0;         // errno of the first write that failed
    std::string message; // libpng's message
};

void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    while (length > 0) {
        const ssize_t put = write(sink->fd, data, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            sink->err = put < 0 ? errno : ENOSPC;
            png_error(png, std::strerror(sink->err));
        }
        data += put;
        length -= static_cast<png_size_t>(put);
    }
}

void PngFlush(png_structp) {}

[[noreturn]] void PngError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    if (sink->message.empty())
        sink->message = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// The part that libpng may leave by longjmp: nothing with a destructor lives in it.
WriteResult WriteRows(png_structp png, png_infop info, const CxImage& img, CSaveProgress* progress)
{
    if (setjmp(png_jmpbuf(png)))
        return WriteResult::Failed;
    const std::uint32_t bpp = img.GetBpp();
    const auto width = static_cast<png_uint_32>(img.GetWidth());
    const auto height = static_cast<png_uint_32>(img.GetHeight());
    // libpng refuses pictures past a million pixels a side unless told otherwise.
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
    const auto ppm = static_cast<png_uint_32>((img.GetXDPI() * 10000 + 127) / 254);
    const auto ppmY = static_cast<png_uint_32>((img.GetYDPI() * 10000 + 127) / 254);
    png_set_pHYs(png, info, ppm, ppmY, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    if (!palette)
        png_set_bgr(png);
    for (png_uint_32 r = 0; r < height; ++r) {
        // Row r from the top is stored row height - 1 - r.
        png_write_row(png, img.GetBits(static_cast<std::int64_t>(height - 1 - r)));
        if (progress && !progress->OnRows(std::int64_t(r) + 1, height))
            return WriteResult::Cancelled;
    }
    png_write_end(png, info);
    return WriteResult::Ok;
}

} // namespace

WriteResult WritePng(const CxImage& img, int fd, CSaveProgress* progress, WriteFailure& failure)
{
    PngSink sink;
    sink.fd = fd;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        failure = {ENOMEM, "libpng cannot start"};
        return WriteResult::InitFailed;
    }
    png_set_write_fn(png, &sink, PngWrite, PngFlush);
    const WriteResult result = WriteRows(png, info, img, progress);
    png_destroy_write_struct(&png, &info);
    if (result == WriteResult::Failed)
        failure = {sink.err, sink.err ? std::string("cannot write: ") + std::strerror(sink.err) : sink.message};
    return result;
}
