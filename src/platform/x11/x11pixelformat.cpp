#include "platform/x11/x11pixelformat.h"

#include <bit>
#include <cstring>

namespace {

void StoreBgrx(std::uint8_t* dst, std::uint32_t rgb)
{
    dst[0] = static_cast<std::uint8_t>(rgb);
    dst[1] = static_cast<std::uint8_t>(rgb >> 8);
    dst[2] = static_cast<std::uint8_t>(rgb >> 16);
    dst[3] = 0;
}

} // namespace

bool CX11PixelConverter::MakeChannel(std::uint32_t mask, Channel& channel)
{
    if (mask == 0)
        return false;
    channel.mask = mask;
    channel.shift = std::countr_zero(mask);
    channel.bits = std::popcount(mask);
    if (channel.bits >= 32 || (mask >> channel.shift) != (std::uint32_t(1) << channel.bits) - 1)
        return false; // not one run of bits, or no room for the other channels
    if (channel.bits <= 8) {
        // Repeat the value's bits until 8 are filled: 0 stays 0 and the largest value becomes 255.
        const int n = channel.bits;
        for (std::uint32_t v = 0; v < (std::uint32_t(1) << n); ++v) {
            std::uint32_t wide = 0;
            for (int filled = 0; filled < 8; filled += n) {
                const int s = 8 - filled - n;
                wide |= s >= 0 ? v << s : v >> -s;
            }
            channel.widen[v] = static_cast<std::uint8_t>(wide);
        }
    }
    return true;
}

CX11PixelConverter::CX11PixelConverter(const X11PixelLayout& layout) : m_layout(layout)
{
    const int bpp = layout.bitsPerPixel;
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return;

    if (!layout.colormap.empty()) {
        // Every pixel value the image can hold must have a colour.
        if (bpp > 16 || layout.colormap.size() < (std::size_t(1) << bpp))
            return;
        m_table.assign(layout.colormap.begin(), layout.colormap.begin() + (std::ptrdiff_t(1) << bpp));
        for (std::uint32_t& c : m_table)
            c &= 0x00FFFFFF;
        m_bSupported = true;
        return;
    }

    if (!MakeChannel(layout.redMask, m_red) || !MakeChannel(layout.greenMask, m_green) ||
        !MakeChannel(layout.blueMask, m_blue))
        return;
    m_bSupported = true;
    m_bBgrx = bpp == 32 && !layout.bMsbFirst && layout.redMask == 0x00FF0000 && layout.greenMask == 0x0000FF00 &&
              layout.blueMask == 0x000000FF;

    if (bpp <= 16) {
        m_table.resize(std::size_t(1) << bpp);
        for (std::uint32_t v = 0; v < m_table.size(); ++v)
            m_table[v] = Colour(v);
    }
}

std::uint32_t CX11PixelConverter::ReadPixel(const std::uint8_t* p) const
{
    switch (m_layout.bitsPerPixel) {
    case 8:
        return p[0];
    case 16:
        return m_layout.bMsbFirst ? std::uint32_t(p[0]) << 8 | p[1] : std::uint32_t(p[1]) << 8 | p[0];
    case 24:
        return m_layout.bMsbFirst ? std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]
                                  : std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    default:
        return m_layout.bMsbFirst
                   ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                   : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
}

std::uint32_t CX11PixelConverter::Colour(std::uint32_t pixel) const
{
    auto eight = [pixel](const Channel& c) -> std::uint32_t {
        const std::uint32_t v = (pixel & c.mask) >> c.shift;
        return c.bits <= 8 ? c.widen[v] : (v >> (c.bits - 8)) & 0xFF;
    };
    return eight(m_red) << 16 | eight(m_green) << 8 | eight(m_blue);
}

void CX11PixelConverter::ConvertRow(const std::uint8_t* src, std::uint8_t* dst, std::int64_t width) const
{
    if (!m_bSupported || width <= 0)
        return;
    const std::size_t n = static_cast<std::size_t>(width);
    if (m_bBgrx) {
        std::memcpy(dst, src, n * 4);
        for (std::size_t x = 0; x < n; ++x)
            dst[x * 4 + 3] = 0;
        return;
    }
    const std::size_t step = static_cast<std::size_t>(m_layout.bitsPerPixel / 8);
    if (!m_table.empty()) {
        const std::uint32_t* table = m_table.data();
        for (std::size_t x = 0; x < n; ++x, src += step, dst += 4)
            StoreBgrx(dst, table[ReadPixel(src)]);
        return;
    }
    for (std::size_t x = 0; x < n; ++x, src += step, dst += 4)
        StoreBgrx(dst, Colour(ReadPixel(src)));
}
