#include "imaging/nearesttable.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// Squared distance from a value range [lo, lo + 7] to v: nearest and farthest.
inline int MinAxis(int lo, int v)
{
    if (v < lo)
        return lo - v;
    if (v > lo + 7)
        return v - (lo + 7);
    return 0;
}
inline int MaxAxis(int lo, int v)
{
    return std::max(std::abs(v - lo), std::abs(v - (lo + 7)));
}

// The same for a range [lo, lo + 3].
inline int MinAxis4(int lo, int v)
{
    if (v < lo)
        return lo - v;
    if (v > lo + 3)
        return v - (lo + 3);
    return 0;
}
inline int MaxAxis4(int lo, int v)
{
    return std::max(std::abs(v - lo), std::abs(v - (lo + 3)));
}

} // namespace

NearestTable::NearestTable(const RGBQUAD* pal, std::uint32_t count)
    : m_count(std::min<std::uint32_t>(count, 256)), m_cells(nearest::kCells, nearest::kUnset)
{
    std::copy(pal, pal + m_count, m_pal);
    // Blocks 0..255: the shared blocks of cells whose every colour has index i. A local palette of
    // one entry and zero 2-bit codes.
    m_blocks.assign(256 * (16 + 128), 0);
    for (std::uint32_t i = 0; i < 256; ++i)
        m_blocks[i * (16 + 128)] = static_cast<std::uint8_t>(i);
}

std::uint32_t NearestTable::StoreBlock(const std::uint8_t* answers)
{
    // The distinct indices of the cell, in the order met, become its local palette.
    std::uint8_t local[16] = {};
    std::uint8_t code[256] = {};
    bool seen[256] = {};
    std::uint32_t n = 0;
    for (int i = 0; i < 512; ++i)
        if (!seen[answers[i]]) {
            if (n == 16)
                return nearest::kScan;
            seen[answers[i]] = true;
            code[answers[i]] = static_cast<std::uint8_t>(n);
            local[n++] = answers[i];
        }
    if (n == 1)
        return (1u << 30) | (std::uint32_t(local[0]) * (16 + 128) / 16);
    const std::uint32_t lg = n <= 4 ? 1 : 2;
    const std::size_t at = m_blocks.size();
    m_blocks.resize(at + 16 + (512u << lg) / 8, 0);
    std::copy(local, local + 16, m_blocks.data() + at);
    for (std::uint32_t i = 0; i < 512; ++i) {
        const std::uint32_t bit = i << lg;
        m_blocks[at + 16 + (bit >> 3)] =
            static_cast<std::uint8_t>(m_blocks[at + 16 + (bit >> 3)] | (code[answers[i]] << (bit & 7)));
    }
    return (lg << 30) | static_cast<std::uint32_t>(at / 16);
}

std::uint32_t NearestTable::BuildCell(std::uint32_t cell)
{
    const int r0 = int((cell >> 10) & 31) << 3;
    const int g0 = int((cell >> 5) & 31) << 3;
    const int b0 = int(cell & 31) << 3;

    // An entry can be nearest for some colour of the cell only if its smallest distance to the cell
    // is no more than the smallest of all entries' largest distances. Ties are kept, so the
    // lowest-index rule still sees every entry that could win.
    std::uint32_t minDist[256];
    std::uint32_t bound = 0xFFFFFFFFu;
    for (std::uint32_t i = 0; i < m_count; ++i) {
        const RGBQUAD& p = m_pal[i];
        const int a = MinAxis(r0, p.rgbRed), c = MinAxis(g0, p.rgbGreen), e = MinAxis(b0, p.rgbBlue);
        minDist[i] = std::uint32_t(a * a + c * c + e * e);
        const int A = MaxAxis(r0, p.rgbRed), C = MaxAxis(g0, p.rgbGreen), E = MaxAxis(b0, p.rgbBlue);
        bound = std::min(bound, std::uint32_t(A * A + C * C + E * E));
    }
    std::uint8_t cand[256];
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (minDist[i] <= bound)
            cand[n++] = static_cast<std::uint8_t>(i);

    std::uint8_t answers[512];
    if (n == 1) {
        std::fill(answers, answers + 512, cand[0]);
    } else {
        // The same pruning again for each 4x4x4 eighth of the cell, then every colour of it.
        for (int sub = 0; sub < 8; ++sub) {
            const int sr = (sub >> 2) * 4, sg = ((sub >> 1) & 1) * 4, sb = (sub & 1) * 4;
            std::uint32_t subMin[256];
            std::uint32_t subBound = 0xFFFFFFFFu;
            for (std::uint32_t k = 0; k < n; ++k) {
                const RGBQUAD& p = m_pal[cand[k]];
                const int a = MinAxis4(r0 + sr, p.rgbRed), c = MinAxis4(g0 + sg, p.rgbGreen),
                          e = MinAxis4(b0 + sb, p.rgbBlue);
                subMin[k] = std::uint32_t(a * a + c * c + e * e);
                const int A = MaxAxis4(r0 + sr, p.rgbRed), C = MaxAxis4(g0 + sg, p.rgbGreen),
                          E = MaxAxis4(b0 + sb, p.rgbBlue);
                subBound = std::min(subBound, std::uint32_t(A * A + C * C + E * E));
            }
            std::uint8_t subCand[256];
            std::uint32_t m = 0;
            for (std::uint32_t k = 0; k < n; ++k)
                if (subMin[k] <= subBound)
                    subCand[m++] = cand[k];
            for (int dr = sr; dr < sr + 4; ++dr)
                for (int dg = sg; dg < sg + 4; ++dg)
                    for (int db = sb; db < sb + 4; ++db) {
                        const int r = r0 + dr, g = g0 + dg, b = b0 + db;
                        std::uint32_t best = 0xFFFFFFFFu;
                        std::uint8_t bi = subCand[0];
                        for (std::uint32_t k = 0; k < m; ++k) { // candidates are in index order
                            const std::uint32_t d = PaletteDistance(m_pal[subCand[k]], r, g, b);
                            if (d < best) {
                                best = d;
                                bi = subCand[k];
                            }
                        }
                        answers[(dr << 6) | (dg << 3) | db] = bi;
                    }
        }
    }
    const std::uint32_t result = StoreBlock(answers);
    m_cells[cell] = result;
    return result;
}

void NearestTable::Complete()
{
    for (std::uint32_t cell = 0; cell < nearest::kCells; ++cell)
        if (m_cells[cell] == nearest::kUnset)
            BuildCell(cell);
}
