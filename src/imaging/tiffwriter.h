// Settings of the TIFF writer behind CxImage::Save that tests need to reach.
#pragma once

#include <cstdint>

// The largest file a classic TIFF may grow to before the writer switches to BigTIFF (4 GiB, the
// reach of its 32-bit offsets). Tests lower it to exercise the switch on small images; 0 restores
// the real limit.
void SetClassicTiffLimit(std::uint64_t bytes);

// Rows per strip of a 1-bit (Group 4) file of the given width: at least 1 MiB of raw rows, or
// libtiff's default where that is more.
std::uint32_t Group4RowsPerStrip(std::int64_t width);
