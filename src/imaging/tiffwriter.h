// The TIFF writer behind CxImage::Save, and its settings that tests need to reach.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/writeresult.h"

class CxImage;
class CSaveProgress;
enum class TiffRgb : std::uint8_t;

// Writes the image as TIFF to the empty file open at fd, top row first, reporting rows to
// progress (may be null). name is the file's name for libtiff's messages; rgb how a 24-bit image
// is compressed. The image is only read: a 1-bit image must have had PrepareSave.
WriteResult WriteTiff(const CxImage& img, int fd, const char* name, CSaveProgress* progress, WriteFailure& failure,
                      TiffRgb rgb);
// A 1-bit TIFF has the light colour as bit value 0: when palette entry 0 is the darker one, the
// two entries are swapped and every bit inverted, so the image looks the same. True when it did.
bool LighterColourFirst(CxImage& img);

// The largest file a classic TIFF may grow to before the writer switches to BigTIFF (4 GiB, the
// reach of its 32-bit offsets). Tests lower it to exercise the switch on small images; 0 restores
// the real limit.
void SetClassicTiffLimit(std::uint64_t bytes);

// How many threads compress the strips (0: the writer's choice, 1: row by row on the saving thread) and
// how many raw bytes of rows a band of strips holds at least (0: the default), for tests.
void SetTiffBandsForTests(unsigned threads, std::size_t bandBytes);

// Rows per strip of a 1-bit (Group 4) file of the given width: at least 1 MiB of raw rows, or
// libtiff's default where that is more.
std::uint32_t Group4RowsPerStrip(std::int64_t width);
