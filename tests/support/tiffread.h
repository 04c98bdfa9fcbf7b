// A TIFF file read back whole, as the tests compare a saved mosaic with what it should hold:
// every pixel as 0x00RRGGBB whatever the file's depth or palette, rows from the top, and the form
// the file was stored in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tilmaktest {

struct TiffPicture {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitsPerSample = 0;
    int samplesPerPixel = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first

    std::uint32_t At(std::int64_t x, std::int64_t y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads the first picture of the file at path; false when there is none libtiff can read whole.
bool ReadTiff(const std::string& path, TiffPicture& out);

} // namespace tilmaktest
