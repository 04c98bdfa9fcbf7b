#include "imaging/tiffform.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "imaging/tiffwriter.h"
#include "imaging/ximage.h"

namespace {

// Raw bytes of rows a Deflate strip holds at least, and the level it is compressed at.
constexpr std::size_t kDeflateStripBytes = std::size_t(256) << 10;
constexpr int kDeflateLevel = 6;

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

// Blue-green-red to red-green-blue, four pixels (twelve bytes) a step from sixteen-byte loads;
// the last pixels, which a sixteen-byte load would pass, one by one. It is a good part of a JPEG
// save's time when done a byte at a time.
__attribute__((target("ssse3"))) std::uint32_t SwapRedBlueSsse3(const std::uint8_t* src, std::uint8_t* out,
                                                                std::uint32_t width)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    std::uint32_t x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * std::size_t(x)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * std::size_t(x)), _mm_shuffle_epi8(v, order));
    }
    return x;
}

} // namespace

void SwapRedBlue(const std::uint8_t* src, std::uint8_t* out, std::uint32_t width)
{
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    std::uint32_t x = ssse3 ? SwapRedBlueSsse3(src, out, width) : 0;
    for (; x < width; ++x) {
        const std::size_t i = 3 * std::size_t(x);
        out[i] = src[i + 2];
        out[i + 1] = src[i + 1];
        out[i + 2] = src[i];
    }
}

TiffForm DecideTiffForm(const CxImage& img, TiffRgb rgb)
{
    TiffForm f;
    const std::uint32_t bpp = img.GetBpp();
    f.width = static_cast<std::uint32_t>(img.GetWidth());
    f.photometric = PHOTOMETRIC_RGB;
    f.compression = rgb == TiffRgb::Deflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_JPEG;
    if (bpp == 1) {
        f.photometric = PHOTOMETRIC_MINISWHITE;
        f.compression = COMPRESSION_CCITTFAX4; // bit value 0 is the light colour: PrepareSave saw to it
    } else if (bpp == 4 || bpp == 8) {
        f.photometric = IsGrayRamp(img) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
        f.compression = bpp == 4 ? COMPRESSION_NONE : COMPRESSION_PACKBITS;
    }
    f.spp = bpp == 24 ? 3 : 1;
    f.bps = bpp == 24 ? 8 : static_cast<std::uint16_t>(bpp);
    f.xres = static_cast<float>(img.GetXDPI());
    f.yres = static_cast<float>(img.GetYDPI());
    f.rowBytes = (static_cast<std::size_t>(f.width) * bpp + 7) / 8;
    // libtiff's default strip size, as it is before the compression is set: 8 KiB of rows.
    f.rowsPerStrip = static_cast<std::uint32_t>(std::max<std::size_t>(1, 8192 / std::max<std::size_t>(1, f.rowBytes)));
    if (f.compression == COMPRESSION_CCITTFAX4)
        f.rowsPerStrip = std::max(f.rowsPerStrip, Group4RowsPerStrip(f.width));
    if (f.compression == COMPRESSION_JPEG)
        f.rowsPerStrip = (f.rowsPerStrip + 7) / 8 * 8;
    if (f.compression == COMPRESSION_ADOBE_DEFLATE) {
        // Each strip starts a Deflate stream of its own, which has yet to learn the picture: strips
        // of 8 KiB made the file larger than needed.
        f.predictor = PREDICTOR_HORIZONTAL;
        f.wholeStrips = true;
        f.rowsPerStrip = static_cast<std::uint32_t>(
            std::max<std::size_t>(1, (kDeflateStripBytes + f.rowBytes - 1) / std::max<std::size_t>(1, f.rowBytes)));
    }
    if (f.photometric == PHOTOMETRIC_PALETTE) {
        const std::uint32_t n = 1u << f.bps;
        f.colormap.resize(3 * n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const RGBQUAD c = img.GetPaletteColor(i);
            f.colormap[i] = static_cast<std::uint16_t>(c.rgbRed * 257);
            f.colormap[n + i] = static_cast<std::uint16_t>(c.rgbGreen * 257);
            f.colormap[2 * n + i] = static_cast<std::uint16_t>(c.rgbBlue * 257);
        }
    }
    return f;
}

void SetTiffTags(TIFF* tif, const TiffForm& f, std::uint32_t rows)
{
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bps);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, f.spp);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.photometric);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, f.xres);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, f.yres);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression);
    if (f.compression == COMPRESSION_JPEG)
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
    if (f.predictor)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, f.predictor);
    if (f.compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFSetField(tif, TIFFTAG_ZIPQUALITY, kDeflateLevel);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, f.rowsPerStrip);
    if (!f.colormap.empty()) {
        const std::size_t n = f.colormap.size() / 3;
        TIFFSetField(tif, TIFFTAG_COLORMAP, f.colormap.data(), f.colormap.data() + n, f.colormap.data() + 2 * n);
    }
}

void TiffRow(const CxImage& img, const TiffForm& f, std::uint32_t r, std::uint8_t* out)
{
    // Row r from the top is stored row height - 1 - r.
    const std::uint8_t* src = img.GetBits(img.GetHeight() - 1 - static_cast<std::int64_t>(r));
    if (f.spp == 3)
        SwapRedBlue(src, out, f.width);
    else
        std::memcpy(out, src, f.rowBytes);
}

WriteResult WriteStrips(TIFF* tif, const CxImage& img, const TiffForm& f, std::uint32_t first, std::uint32_t count,
                        const std::function<bool(std::uint32_t)>& done)
{
    std::vector<std::uint8_t> strip(f.rowBytes * std::min(f.rowsPerStrip, count));
    for (std::uint32_t r = 0, s = 0; r < count; r += f.rowsPerStrip, ++s) {
        const std::uint32_t rows = std::min(f.rowsPerStrip, count - r);
        for (std::uint32_t i = 0; i < rows; ++i)
            TiffRow(img, f, first + r + i, strip.data() + f.rowBytes * i);
        if (TIFFWriteEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(f.rowBytes * rows)) < 0)
            return WriteResult::Failed;
        for (std::uint32_t i = 1; i <= rows; ++i)
            if (!done(r + i))
                return WriteResult::Cancelled;
    }
    return WriteResult::Ok;
}
