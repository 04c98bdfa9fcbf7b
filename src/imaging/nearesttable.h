// Works out the nearest-index table of a palette (the layout in palettes.h). Used when the program
// is built, to write the standard palettes' tables.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/palettes.h"

// Gives the same answer as NearestIndexScan for any fixed palette, in a table look-up. A cell is
// worked out the first time a colour in it is asked for: the palette entries that can be nearest
// somewhere in the cell are found by distance bounds, and the answers stored in a block. Not safe
// to share between threads while cells are still being worked out; the program itself uses the
// complete tables of the standard palettes (StandardNearest), which this class works out when the
// program is built.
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
        const std::uint32_t cell = nearest::CellOf(v);
        std::uint32_t e = m_cells[cell];
        if (e == nearest::kUnset) [[unlikely]]
            e = BuildCell(cell);
        if (e == nearest::kScan) [[unlikely]]
            return NearestIndexScan(m_pal, m_count, std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
        return nearest::FromBlock(m_blocks.data(), e, v);
    }

    // Works out every cell not yet worked out.
    void Complete();

    const std::vector<std::uint32_t>& Cells() const { return m_cells; }
    const std::vector<std::uint8_t>& Blocks() const { return m_blocks; }

private:
    std::uint32_t BuildCell(std::uint32_t cell);
    std::uint32_t StoreBlock(const std::uint8_t* answers); // returns the cell's entry

    RGBQUAD m_pal[256];
    std::uint32_t m_count;
    std::vector<std::uint32_t> m_cells;
    std::vector<std::uint8_t> m_blocks;
};
