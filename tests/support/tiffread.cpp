#include "tiffread.h"

#include <tiffio.h>

namespace tilmaktest {

bool ReadTiff(const std::string& path, TiffPicture& out)
{
    out = TiffPicture{};
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return false;
    std::uint32_t w = 0, h = 0;
    std::uint16_t bps = 0, spp = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    std::vector<std::uint32_t> rgba(std::size_t(w) * h);
    const bool ok = TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0) != 0;
    TIFFClose(tif);
    if (!ok)
        return false;
    out.width = w;
    out.height = h;
    out.bitsPerSample = bps;
    out.samplesPerPixel = spp;
    out.pixels.resize(rgba.size());
    for (std::size_t i = 0; i < rgba.size(); ++i)
        out.pixels[i] = TIFFGetR(rgba[i]) << 16 | TIFFGetG(rgba[i]) << 8 | TIFFGetB(rgba[i]);
    return true;
}

} // namespace tilmaktest
