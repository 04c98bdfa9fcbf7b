// CMosaicRenderer: turns part of the mosaic into screen pixels for the view. It converts only
// the pixels asked for, at any scale, choosing for each screen pixel the mosaic pixel it falls on
// (nearest neighbour, no smoothing, so every pixel of a map stays visible as it was captured).
// Mosaics of 1, 4, 8 and 24 bits, rows stored bottom-up, palettes looked up per pixel.
//
// Reduced, it reads the mosaic's reduced levels where they belong to it, so a screenful costs
// about a screenful of reads at any zoom. At a zoom that is a power of two, screen pixel X shows
// the mosaic pixel X / zoom (the one it falls on), whichever level it is read from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CxImage;
class CMosaicLevels;
struct PixelPlane;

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
    // Renders at 2^scaleLog2 screen pixels per mosaic pixel: target pixel (x0 + i, y0 + j)
    // shows the mosaic pixel ((x0 + i) / 2^scaleLog2, (y0 + j) / 2^scaleLog2), truncated, read
    // from the coarsest level that still holds it when pLevels belong to the image.
    void RenderZoomed(const CxImage& image, const CMosaicLevels* pLevels, int scaleLog2, std::int64_t x0,
                      std::int64_t y0, const RenderTarget& target);
    // Render's rule for any other scale, read from the coarsest level at least as large as the
    // scaled picture (so the rule then holds for that level's pixels, not the mosaic's).
    void RenderFromLevel(const CxImage& image, const CMosaicLevels* pLevels, std::int64_t scaledWidth,
                         std::int64_t scaledHeight, std::int64_t x0, std::int64_t y0, const RenderTarget& target);

private:
    // Source pixel of target pixel X: X * num / den, truncated.
    struct Scale {
        std::int64_t num;
        std::int64_t den;
    };
    void RenderPlane(const CxImage& image, const PixelPlane& plane, Scale sx, Scale sy, std::int64_t x0,
                     std::int64_t y0, const RenderTarget& target);
    void LoadPalette(const CxImage& image);

    std::uint32_t m_palette[256] = {};
    std::vector<std::uint32_t> m_columns; // the source column of each target column
};
