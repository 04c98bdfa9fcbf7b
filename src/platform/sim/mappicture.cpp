#include "platform/sim/mappicture.h"

#include <algorithm>

std::uint32_t IMapPicture::GetPixel(std::int64_t x, std::int64_t y) const
{
    std::uint32_t v = 0;
    ReadRow(x, y, 1, &v);
    return v;
}

CStoredMapPicture::CStoredMapPicture(std::int64_t width, std::int64_t height, std::uint32_t fill)
    : m_width(width), m_height(height),
      m_pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill)
{}

void CStoredMapPicture::ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const
{
    const std::uint32_t* row = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
    std::copy(row + x, row + x + n, out);
}

void CStoredMapPicture::SetPixel(std::int64_t x, std::int64_t y, std::uint32_t bgrx)
{
    m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] = bgrx;
}

CPatternMapPicture::CPatternMapPicture(std::int64_t width, std::int64_t height, std::vector<RGBQUAD> colours,
                                       std::uint32_t seed, int blockSize)
    : m_width(width), m_height(height), m_seed(seed), m_blockSize(std::max(1, blockSize))
{
    for (const RGBQUAD& c : colours)
        m_colours.push_back(PackColor(c));
    if (m_colours.empty())
        m_colours.push_back(0xFFFFFF);
}

namespace {

inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t seed)
{
    std::uint32_t h = a * 0x9E3779B1u ^ (b + seed) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

} // namespace

void CPatternMapPicture::ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const
{
    const std::uint32_t count = static_cast<std::uint32_t>(m_colours.size());
    const std::int64_t bs = m_blockSize;
    const std::int64_t gridStep = bs * 7 + 2;
    const std::uint32_t by = static_cast<std::uint32_t>(y / bs);
    // Grid lines take the first colour, blocks any colour but the first (when there are others).
    const std::uint32_t first = count > 1 ? 1 : 0;
    const std::uint32_t span = count - first;
    if (y % gridStep == 0) {
        std::fill(out, out + n, m_colours[0]);
        return;
    }
    // Block by block, then the grid columns over them: a grab reads millions of pixels, so the
    // simulated screen should cost about what copying them does.
    std::int64_t bx = x / bs;
    std::int64_t i = 0;
    std::int64_t end = std::min<std::int64_t>((bx + 1) * bs - x, n);
    while (i < n) {
        // The hash scaled onto the colours by a multiplication, not a division.
        const std::uint64_t h = Mix(static_cast<std::uint32_t>(bx), by, m_seed);
        const std::uint32_t colour = m_colours[first + static_cast<std::uint32_t>((h * span) >> 32)];
        std::fill(out + i, out + end, colour);
        i = end;
        end = std::min<std::int64_t>(end + bs, n);
        ++bx;
    }
    for (std::int64_t g = (x + gridStep - 1) / gridStep * gridStep; g < x + n; g += gridStep)
        out[g - x] = m_colours[0];
}

CGradientMapPicture::CGradientMapPicture(std::int64_t width, std::int64_t height) : m_width(width), m_height(height)
{
    const std::int64_t across = (width + 255) / 256, down = (height + 255) / 256;
    // The squares counted along the longer side, so that blue changes least from square to square.
    m_blueX = across >= down ? down : 1;
    m_blueY = across >= down ? 1 : across;
}

void CGradientMapPicture::ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const
{
    // Up over one square, down over the next: neighbours differ by one level, or none at a turn.
    const auto fold = [](std::int64_t v) { return std::uint32_t((v / 256) % 2 ? 255 - v % 256 : v % 256); };
    const std::uint32_t green = fold(y);
    const std::int64_t sy = y / 256;
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t px = x + i;
        const std::uint32_t blue = std::uint32_t((1 + (px / 256) * m_blueX + sy * m_blueY) & 0xFF);
        out[i] = (fold(px) << 16) | (green << 8) | blue;
    }
}

void CFlatPatchPicture::ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const
{
    m_inner->ReadRow(x, y, n, out);
    if (y < m_y0 || y >= m_y1)
        return;
    const std::int64_t a = std::clamp<std::int64_t>(m_x0 - x, 0, n), b = std::clamp<std::int64_t>(m_x1 - x, a, n);
    std::fill(out + a, out + b, m_colour);
}
