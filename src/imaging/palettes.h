// The three standard palettes that tiles and the mosaic are reduced to, and an exact fast lookup of
// the nearest palette index for them.
#pragma once

#include <cstdint>

#include "imaging/rgbquad.h"

// The standard palette for a depth of 1, 4 or 8 bits (2, 16 or 256 entries); nullptr otherwise.
const RGBQUAD* StandardPalette(std::uint32_t bpp);
std::uint32_t StandardPaletteSize(std::uint32_t bpp);

// Squared distance over red, green and blue.
inline std::uint32_t PaletteDistance(const RGBQUAD& p, int r, int g, int b)
{
    const int dr = r - p.rgbRed, dg = g - p.rgbGreen, db = b - p.rgbBlue;
    return std::uint32_t(dr * dr + dg * dg + db * db);
}

// Plain nearest-index rule: scan from index 0, replace only on a strictly smaller distance (lowest
// index wins ties), stop at an exact match.
std::uint8_t NearestIndexScan(const RGBQUAD* pal, std::uint32_t count, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The nearest-index table's layout. The colour cube is cut into 8x8x8 cells; each cell's entry
// names a block: the few indices that occur in the cell (its local palette, at most 16) and a 2- or
// 4-bit code per colour of its 512. A cell with one answer shares a block of zero codes. Every
// look-up takes the same path, so dithered colours that wander from cell to cell cost no
// mispredicted branches, and the blocks a picture needs stay in cache.
namespace nearest {
constexpr std::uint32_t kCells = 32 * 32 * 32;
constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
constexpr std::uint32_t kScan = 0xFFFFFFFEu;       // more than 16 answers: scan instead
constexpr std::uint32_t kOffsetMask = 0x3FFFFFFFu; // in 16-byte units

inline std::uint32_t CellOf(std::uint32_t v)
{
    return ((v >> 9) & 0x7C00u) | ((v >> 6) & 0x03E0u) | ((v >> 3) & 0x001Fu);
}

// The answer for colour v (blue | green << 8 | red << 16) from its cell's entry e, which is
// neither kUnset nor kScan.
inline std::uint8_t FromBlock(const std::uint8_t* blocks, std::uint32_t e, std::uint32_t v)
{
    const std::uint32_t inner = ((v >> 10) & 0x1C0u) | ((v >> 5) & 0x38u) | (v & 7u);
    const std::uint8_t* block = blocks + std::size_t(e & kOffsetMask) * 16;
    const std::uint32_t lg = e >> 30;      // 1: 2-bit codes, 2: 4-bit codes
    const std::uint32_t bit = inner << lg; // the code's first bit
    const std::uint32_t mask = (1u << (1u << lg)) - 1;
    return block[(block[16 + (bit >> 3)] >> (bit & 7)) & mask];
}
} // namespace nearest

// The complete table of a standard palette, worked out when the program is built, so the first
// tile costs what every other does and threads may share it. No cell of the standard palettes
// needs the scan.
class StandardNearest {
public:
    StandardNearest(const std::uint32_t* cells, const std::uint8_t* blocks) : m_cells(cells), m_blocks(blocks) {}

    std::uint8_t Lookup(std::uint8_t r, std::uint8_t g, std::uint8_t b) const
    {
        return LookupPacked(std::uint32_t(b) | (std::uint32_t(g) << 8) | (std::uint32_t(r) << 16));
    }
    std::uint8_t LookupPacked(std::uint32_t v) const
    {
        return nearest::FromBlock(m_blocks, m_cells[nearest::CellOf(v)], v);
    }

    // The table for the standard palette of a depth of 1, 4 or 8 bits.
    static const StandardNearest& For(std::uint32_t bpp);

private:
    const std::uint32_t* m_cells;
    const std::uint8_t* m_blocks;
};
