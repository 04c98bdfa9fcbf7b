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
std::uint8_t NearestIndexScan(const RGBQUAD* pal, std::uint32_t count, std::uint8_t r, std::uint8_t g,
                              std::uint8_t b);

// Gives the same answer as NearestIndexScan for a fixed palette, in a table look-up. The colour cube
// is cut into 8x8x8 cells; a cell is worked out the first time a colour in it is asked for: the
// palette entries that can be nearest somewhere in the cell are found by distance bounds, and the
// cell either has one answer for all its colours or a block with an answer per colour. A block
// holds the few indices that occur in it and a 2-, 4- or 8-bit code per colour, so that the blocks a
// picture needs stay in the processor's cache.
class NearestTable {
public:
    NearestTable(const RGBQUAD* pal, std::uint32_t count);

    std::uint8_t Lookup(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return LookupPacked(std::uint32_t(b) | (std::uint32_t(g) << 8) | (std::uint32_t(r) << 16));
    }

    // The same for a colour packed as blue | green << 8 | red << 16.
    std::uint8_t LookupPacked(std::uint32_t v) {
        const std::uint32_t cell = ((v >> 9) & 0x7C00u) | ((v >> 6) & 0x03E0u) | ((v >> 3) & 0x001Fu);
        std::uint32_t c = m_cells[cell];
        if (c < 256) return static_cast<std::uint8_t>(c);
        if (c == kUnset) c = BuildCell(cell);
        if (c < 256) return static_cast<std::uint8_t>(c);
        const std::uint32_t inner = ((v >> 10) & 0x1C0u) | ((v >> 5) & 0x38u) | (v & 7u);
        const std::uint8_t* block = m_blocks.data() + (c & kOffsetMask);
        switch (c >> 30) {
            case kTwoBits: return block[(block[4 + (inner >> 2)] >> ((inner & 3) * 2)) & 3];
            case kFourBits: return block[(block[16 + (inner >> 1)] >> ((inner & 1) * 4)) & 15];
            default: return block[inner];
        }
    }

    // Cells worked out so far that needed a block of their own, and the bytes the blocks take.
    std::size_t BlockCount() const { return m_blockCount; }
    std::size_t BlockBytes() const { return m_blocks.size(); }

    // The table for one of the standard palettes, built once for the whole program.
    static NearestTable& ForStandard(std::uint32_t bpp);

private:
    static constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
    static constexpr std::uint32_t kOffsetMask = 0x3FFFFFFFu;
    static constexpr std::uint32_t kTwoBits = 1, kFourBits = 2, kEightBits = 3;
    std::uint32_t BuildCell(std::uint32_t cell);
    std::uint32_t StoreBlock(const std::uint8_t* block);  // returns the cell's entry

    RGBQUAD m_pal[256];
    std::uint32_t m_count;
    std::vector<std::uint32_t> m_cells;
    std::vector<std::uint8_t> m_blocks;
    std::size_t m_blockCount = 0;
};
