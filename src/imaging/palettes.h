// The three standard palettes that tiles and the mosaic are reduced to, and an exact fast lookup of
// the nearest palette index for them.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/rgbquad.h"

// The standard palette for a depth of 1, 4 or 8 bits (2, 16 or 256 entries); nullptr otherwise.
const RGBQUAD* StandardPalette(std::uint32_t bpp);
std::uint32_t StandardPaletteSize(std::uint32_t bpp);

// Plain nearest-index rule: scan from index 0, squared distance over red, green and blue, replace
// only on a strictly smaller distance (lowest index wins ties), stop at an exact match.
std::uint8_t NearestIndexScan(const RGBQUAD* pal, std::uint32_t count, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Gives the same answer as NearestIndexScan for a fixed palette, in a table look-up. The colour cube
// is cut into 8x8x8 cells; a cell is worked out the first time a colour in it is asked for: the
// palette entries that can be nearest somewhere in the cell are found by distance bounds, and the
// answer for each of its 512 colours is stored in a block: the few indices that occur in the cell
// (its local palette, at most 16) and a 2- or 4-bit code per colour. A cell with one answer shares
// a block of zero codes. Every look-up takes the same path, so dithered colours that wander from
// cell to cell cost no mispredicted branches, and the blocks a picture needs stay in cache.
class NearestTable {
public:
    NearestTable(const RGBQUAD* pal, std::uint32_t count);

    std::uint8_t Lookup(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        return LookupPacked(std::uint32_t(b) | (std::uint32_t(g) << 8) | (std::uint32_t(r) << 16));
    }

    // The same for a colour packed as blue | green << 8 | red << 16.
    std::uint8_t LookupPacked(std::uint32_t v)
    {
        const std::uint32_t cell = ((v >> 9) & 0x7C00u) | ((v >> 6) & 0x03E0u) | ((v >> 3) & 0x001Fu);
        std::uint32_t e = m_cells[cell];
        if (e == kUnset) [[unlikely]]
            e = BuildCell(cell);
        if (e == kScan) [[unlikely]]
            return NearestIndexScan(m_pal, m_count, std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
        const std::uint32_t inner = ((v >> 10) & 0x1C0u) | ((v >> 5) & 0x38u) | (v & 7u);
        const std::uint8_t* block = m_blocks.data() + std::size_t(e & kOffsetMask) * 16;
        const std::uint32_t lg = e >> 30;      // 1: 2-bit codes, 2: 4-bit codes
        const std::uint32_t bit = inner << lg; // the code's first bit
        const std::uint32_t mask = (1u << (1u << lg)) - 1;
        return block[(block[16 + (bit >> 3)] >> (bit & 7)) & mask];
    }

    // The table for one of the standard palettes, built once for the whole program.
    static NearestTable& ForStandard(std::uint32_t bpp);

private:
    static constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
    static constexpr std::uint32_t kScan = 0xFFFFFFFEu;       // more than 16 answers: scan (never seen)
    static constexpr std::uint32_t kOffsetMask = 0x3FFFFFFFu; // in 16-byte units
    std::uint32_t BuildCell(std::uint32_t cell);
    std::uint32_t StoreBlock(const std::uint8_t* answers); // returns the cell's entry

    RGBQUAD m_pal[256];
    std::uint32_t m_count;
    std::vector<std::uint32_t> m_cells;
    std::vector<std::uint8_t> m_blocks;
};
