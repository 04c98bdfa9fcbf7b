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
// cell either has one answer for all its colours or a 512-byte block with an answer per colour.
class NearestTable {
public:
    NearestTable(const RGBQUAD* pal, std::uint32_t count);

    std::uint8_t Lookup(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        const std::uint32_t cell = (std::uint32_t(r >> 3) << 10) | (std::uint32_t(g >> 3) << 5) | (b >> 3);
        std::uint16_t v = m_cells[cell];
        if (v < 256) return static_cast<std::uint8_t>(v);
        if (v == kUnset) v = BuildCell(cell);
        if (v < 256) return static_cast<std::uint8_t>(v);
        const std::uint32_t inner = ((r & 7u) << 6) | ((g & 7u) << 3) | (b & 7u);
        return m_blocks[std::size_t(v - 256) * 512 + inner];
    }

    // The same for a colour packed as blue | green << 8 | red << 16.
    std::uint8_t LookupPacked(std::uint32_t v) {
        const std::uint32_t cell = ((v >> 9) & 0x7C00u) | ((v >> 6) & 0x03E0u) | ((v >> 3) & 0x001Fu);
        std::uint16_t c = m_cells[cell];
        if (c < 256) return static_cast<std::uint8_t>(c);
        if (c == kUnset) c = BuildCell(cell);
        if (c < 256) return static_cast<std::uint8_t>(c);
        const std::uint32_t inner = ((v >> 10) & 0x1C0u) | ((v >> 5) & 0x38u) | (v & 7u);
        return m_blocks[std::size_t(c - 256) * 512 + inner];
    }

    // The table for one of the standard palettes, built once for the whole program.
    static NearestTable& ForStandard(std::uint32_t bpp);

private:
    static constexpr std::uint16_t kUnset = 0xFFFF;
    std::uint16_t BuildCell(std::uint32_t cell);

    RGBQUAD m_pal[256];
    std::uint32_t m_count;
    std::vector<std::uint16_t> m_cells;
    std::vector<std::uint8_t> m_blocks;
};
