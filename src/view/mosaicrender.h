// CMosaicRenderer: turns part of the mosaic into screen pixels for the view. It converts only
// the pixels asked for, at any scale, choosing for each screen pixel the mosaic pixel it falls on
// (nearest neighbour, no smoothing, so every pixel of a map stays visible as it was captured).
// Mosaics of 1, 4, 8 and 24 bits, rows stored bottom-up, palettes looked up per pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CxImage;

// Pixels to render into: rows top-down, 32 bits each as 0xFFRRGGBB.
struct RenderTarget {
    std::uint32_t* pBits = nullptr;
    std::ptrdiff_t nStride = 0; // in pixels
    int nWidth = 0;
    int nHeight = 0;
};

class CMosaicRenderer {
public:
    // Renders the pixels [x0, x0 + target width) x [y0, y0 + target height) of the image scaled
    // to scaledWidth x scaledHeight (top-down, origin at the picture's top-left corner) into the
    // target. The rectangle must lie within the scaled picture; an invalid image renders nothing.
    void Render(const CxImage& image, std::int64_t scaledWidth, std::int64_t scaledHeight, std::int64_t x0,
                std::int64_t y0, const RenderTarget& target);

private:
    void LoadPalette(const CxImage& image);

    std::uint32_t m_palette[256] = {};
    std::vector<std::uint32_t> m_columns; // the source column of each target column
};
