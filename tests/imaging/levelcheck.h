// The reduced levels of an image against their rule: level k's pixel (i, j) is the image's pixel
// (i * 2^k, j * 2^k), counted from the top-left corner, as a palette index (or colour at 24 bits).
#pragma once

#include <cstdint>

#include "imaging/mosaiclevels.h"
#include "imaging/pixelrow.h"
#include "imaging/ximage.h"

inline std::uint32_t PlanePixel(const PixelPlane& plane, std::int64_t x, std::int64_t y)
{
    const std::uint8_t* row = plane.Row(y);
    if (plane.nBpp == 24) {
        const std::uint8_t* p = row + x * 3;
        return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16);
    }
    return RowIndex(row, x, plane.nBpp);
}

// The number of level pixels that differ from the image's (sizes of the levels included).
inline long long LevelMismatches(const CxImage& image, const CMosaicLevels& levels)
{
    long long wrong = 0;
    const PixelPlane base = PlaneOf(image);
    for (int k = 1; k <= levels.GetLevelCount(); ++k) {
        const PixelPlane level = levels.GetLevel(k);
        const std::int64_t step = std::int64_t(1) << k;
        if (level.nWidth != (image.GetWidth() + step - 1) / step ||
            level.nHeight != (image.GetHeight() + step - 1) / step || level.nBpp != image.GetBpp())
            return -1;
        for (std::int64_t j = 0; j < level.nHeight; ++j)
            for (std::int64_t i = 0; i < level.nWidth; ++i)
                wrong += PlanePixel(level, i, j) != PlanePixel(base, i * step, j * step);
    }
    return wrong;
}
