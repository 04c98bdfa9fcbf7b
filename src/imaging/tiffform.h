// The form of the TIFF file the writer makes of an image (compression, photometric, samples,
// strips, colour map), decided once and set on every libtiff handle that writes a part of it, and
// the rows as the file holds them.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/writeresult.h"

class CxImage;
enum class TiffRgb : std::uint8_t;

struct TiffForm {
    std::uint32_t width = 0;
    std::uint16_t photometric = 0, compression = 0, spp = 0, bps = 0;
    std::uint16_t predictor = 0; // 0: none written
    std::uint32_t rowsPerStrip = 0;
    // The strips are handed to libtiff whole rather than a row at a time: its Deflate codec uses
    // the much quicker libdeflate only for a whole strip.
    bool wholeStrips = false;
    float xres = 0, yres = 0;
    std::vector<std::uint16_t> colormap; // reds, greens, blues; empty unless photometric is palette
    std::size_t rowBytes = 0;            // bytes of one row in the file
};

// The form for img (a 1-bit image already has its light colour first); rgb chooses the compression
// of a 24-bit image.
TiffForm DecideTiffForm(const CxImage& img, TiffRgb rgb);

// Sets every tag of the form on tif, for a picture of the given number of rows.
void SetTiffTags(TIFF* tif, const TiffForm& form, std::uint32_t rows);

// Width pixels of blue, green, red to red, green, blue.
void SwapRedBlue(const std::uint8_t* src, std::uint8_t* out, std::uint32_t width);

// Row r (from the top) of img into out (form.rowBytes), as the file holds it.
void TiffRow(const CxImage& img, const TiffForm& form, std::uint32_t r, std::uint8_t* out);

// Rows [first, first + count) of img, as whole strips of tif, whose own row 0 is the picture's row
// first (a multiple of the rows per strip). Once a strip is written, done hears each of its rows
// in turn (how many of the count are written); false from it stops the writing: Cancelled.
WriteResult WriteStrips(TIFF* tif, const CxImage& img, const TiffForm& form, std::uint32_t first, std::uint32_t count,
                        const std::function<bool(std::uint32_t)>& done);
