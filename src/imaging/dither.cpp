// Colour depth conversion: reduction to a palette with error diffusion, and widening.
//
// The reduction must give exactly what the plain rule gives: rows bottom-up, each pixel left to
// right; nearest palette index; the error spread as 7/16 to the right, 2/16 below-left, 4/16 below
// and 1/16 below-right ("below" being the next row processed), each product truncated toward zero
// and each addition clamped to 0..255 on its own. The speed comes from an exact nearest-index
// table and from keeping the next row's three pending additions in registers, never from changing
// the arithmetic.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/palettes.h"
#include "imaging/pixelrow.h"
#include "imaging/ximage.h"

namespace {

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// e * w / 16 with truncation toward zero, as C++ integer division does.
template <int W>
inline int Part(int e) {
    return (e * W) / 16;
}

// Loads one stored row of the source as blue, green, red bytes.
void LoadRow(const CxImage& img, std::int64_t y, std::uint8_t* out) {
    const std::uint8_t* row = img.GetBits(y);
    const std::int64_t w = img.GetWidth();
    if (img.GetBpp() == 24) {
        std::memcpy(out, row, static_cast<std::size_t>(w) * 3);
        return;
    }
    const RGBQUAD* pal = img.GetPalette();
    for (std::int64_t x = 0; x < w; ++x) {
        const RGBQUAD c = pal[RowIndex(row, x, img.GetBpp())];
        out[x * 3] = c.rgbBlue;
        out[x * 3 + 1] = c.rgbGreen;
        out[x * 3 + 2] = c.rgbRed;
    }
}

// Writes one output index; the row starts zeroed, so 1- and 4-bit writes only need to OR.
template <std::uint32_t Bpp>
inline void PutIndex(std::uint8_t* row, std::int64_t x, std::uint8_t v) {
    if constexpr (Bpp == 8) {
        row[x] = v;
    } else if constexpr (Bpp == 4) {
        row[x >> 1] = static_cast<std::uint8_t>(row[x >> 1] | ((x & 1) ? v : (v << 4)));
    } else {
        row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (v << (7 - (x & 7))));
    }
}

// The nearest index for the 1-bit standard palette (black, white): white is strictly nearer exactly
// when 3 * 255^2 - 510 * (r + g + b) < 0, that is when r + g + b > 382.
struct Nearest1 {
    std::uint8_t operator()(int r, int g, int b) const { return (r + g + b) > 382 ? 1 : 0; }
};

struct NearestStd {
    NearestTable* table;
    std::uint8_t operator()(int r, int g, int b) const {
        return table->Lookup(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b));
    }
};

// Any other palette: the plain scan, remembering the last colour as the image does.
struct NearestScan {
    const RGBQUAD* pal;
    std::uint32_t count;
    int lastR = -1, lastG = -1, lastB = -1;
    std::uint8_t last = 0;
    std::uint8_t operator()(int r, int g, int b) {
        if (r != lastR || g != lastG || b != lastB) {
            last = NearestIndexScan(pal, count, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                    static_cast<std::uint8_t>(b));
            lastR = r;
            lastG = g;
            lastB = b;
        }
        return last;
    }
};

// Reduces src into dst (same size, depth Bpp, palette pal already set).
template <std::uint32_t Bpp, typename Nearest>
void Reduce(const CxImage& src, CxImage& dst, const RGBQUAD* pal, Nearest nearest, bool diffuse) {
    const std::int64_t w = src.GetWidth(), h = src.GetHeight();
    std::vector<std::uint8_t> bufA(static_cast<std::size_t>(w) * 3), bufB(static_cast<std::size_t>(w) * 3);
    std::uint8_t* cur = bufA.data();
    std::uint8_t* nxt = bufB.data();
    int palRGB[256][3];
    for (int k = 0; k < 256; ++k) {
        palRGB[k][0] = pal[k].rgbBlue;
        palRGB[k][1] = pal[k].rgbGreen;
        palRGB[k][2] = pal[k].rgbRed;
    }

    LoadRow(src, 0, cur);
    for (std::int64_t y = 0; y < h; ++y) {
        const bool hasNext = diffuse && y + 1 < h;
        if (hasNext) LoadRow(src, y + 1, nxt);
        std::uint8_t* out = dst.GetBits(y);

        // Pending additions for the next row: each next-row pixel p receives 1/16 from p - 1,
        // then 4/16 from p, then 2/16 from p + 1, in that order, each clamped. carry holds the
        // 7/16 for the pixel to the right.
        int carry[3] = {0, 0, 0};
        for (std::int64_t x = 0; x < w; ++x) {
            std::uint8_t* p = cur + x * 3;
            int c[3];
            for (int k = 0; k < 3; ++k) c[k] = Clamp255(p[k] + carry[k]);
            const std::uint8_t idx = nearest(c[2], c[1], c[0]);
            PutIndex<Bpp>(out, x, idx);
            if (!diffuse) continue;
            int e[3];
            for (int k = 0; k < 3; ++k) e[k] = c[k] - palRGB[idx][k];
            for (int k = 0; k < 3; ++k) carry[k] = Part<7>(e[k]);
            if (hasNext) {
                if (x > 0) {
                    std::uint8_t* q = nxt + (x - 1) * 3;
                    for (int k = 0; k < 3; ++k) q[k] = static_cast<std::uint8_t>(Clamp255(q[k] + Part<2>(e[k])));
                }
                std::uint8_t* q = nxt + x * 3;
                for (int k = 0; k < 3; ++k) q[k] = static_cast<std::uint8_t>(Clamp255(q[k] + Part<4>(e[k])));
                if (x + 1 < w) {
                    q += 3;
                    for (int k = 0; k < 3; ++k) q[k] = static_cast<std::uint8_t>(Clamp255(q[k] + Part<1>(e[k])));
                }
            }
        }
        if (y + 1 < h) {
            if (hasNext)
                std::swap(cur, nxt);
            else
                LoadRow(src, y + 1, cur);
        }
    }
}

template <std::uint32_t Bpp>
void ReduceDispatch(const CxImage& src, CxImage& dst, const RGBQUAD* pal, std::uint32_t count, bool standard,
                    bool diffuse) {
    if (standard && Bpp == 1)
        Reduce<Bpp>(src, dst, pal, Nearest1{}, diffuse);
    else if (standard)
        Reduce<Bpp>(src, dst, pal, NearestStd{&NearestTable::ForStandard(Bpp)}, diffuse);
    else
        Reduce<Bpp>(src, dst, pal, NearestScan{pal, count}, diffuse);
}

}  // namespace

bool CxImage::DecreaseBpp(std::uint32_t nbit, bool errordiffusion, const RGBQUAD* ppal, std::uint32_t clrimportant) {
    if (!m_bits) {
        SetError("null image!!!");
        return false;
    }
    if (nbit > m_bpp || (nbit != 1 && nbit != 4 && nbit != 8)) {
        SetError("DecreaseBpp: the target depth must be 1, 4 or 8 and not above the image's");
        return false;
    }
    if (nbit == m_bpp) return true;
    if (ppal) {
        const std::uint32_t count = clrimportant ? std::min(clrimportant, 1u << nbit) : (1u << nbit);
        return ReduceTo(nbit, errordiffusion, ppal, count);
    }
    return ReduceTo(nbit, errordiffusion, nullptr, 0);
}

bool CxImage::ReduceTo(std::uint32_t nbit, bool errordiffusion, const RGBQUAD* pal, std::uint32_t count) {
    const bool standard = pal == nullptr;
    RGBQUAD full[256] = {};
    if (standard) {
        count = StandardPaletteSize(nbit);
        std::copy(StandardPalette(nbit), StandardPalette(nbit) + count, full);
    } else {
        std::copy(pal, pal + count, full);
    }

    CxImage out(m_type);
    if (!out.Create(m_width, m_height, nbit, m_type)) {
        SetError(out.GetLastError());
        return false;
    }
    out.SetPalette(full, 1u << nbit);
    out.m_xdpi = m_xdpi;
    out.m_ydpi = m_ydpi;
    out.m_transIndex = m_transIndex;
    out.m_transColor = m_transColor;

    switch (nbit) {
        case 1: ReduceDispatch<1>(*this, out, full, count, standard, errordiffusion); break;
        case 4: ReduceDispatch<4>(*this, out, full, count, standard, errordiffusion); break;
        default: ReduceDispatch<8>(*this, out, full, count, standard, errordiffusion); break;
    }
    AdoptFrom(out);
    return true;
}

bool CxImage::IncreaseBpp(std::uint32_t nbit) {
    if (!m_bits) {
        SetError("null image!!!");
        return false;
    }
    if (nbit < m_bpp || (nbit != 4 && nbit != 8 && nbit != 24)) {
        SetError("IncreaseBpp: the target depth must be 4, 8 or 24 and not below the image's");
        return false;
    }
    if (nbit == m_bpp) return true;

    CxImage out(m_type);
    if (!out.Allocate(m_width, m_height, nbit)) {
        SetError(out.GetLastError());
        return false;
    }
    out.m_xdpi = m_xdpi;
    out.m_ydpi = m_ydpi;
    out.m_transIndex = m_transIndex;
    out.m_transColor = m_transColor;
    if (nbit <= 8) {
        // The old palette becomes the first entries, the rest black; indices unchanged.
        RGBQUAD pal[256] = {};
        std::copy(m_palette, m_palette + m_numColors, pal);
        out.m_numColors = 1u << nbit;
        std::copy(pal, pal + 256, out.m_palette);
        out.PaletteChanged();
        for (std::int64_t y = 0; y < m_height; ++y) {
            const std::uint8_t* s = GetBits(y);
            std::uint8_t* d = out.GetBits(y);
            for (std::int64_t x = 0; x < m_width; ++x) SetRowIndex(d, x, nbit, RowIndex(s, x, m_bpp));
        }
    } else {
        for (std::int64_t y = 0; y < m_height; ++y) {
            const std::uint8_t* s = GetBits(y);
            std::uint8_t* d = out.GetBits(y);
            for (std::int64_t x = 0; x < m_width; ++x, d += 3) {
                const RGBQUAD c = m_palette[RowIndex(s, x, m_bpp)];
                d[0] = c.rgbBlue;
                d[1] = c.rgbGreen;
                d[2] = c.rgbRed;
            }
        }
    }
    AdoptFrom(out);
    return true;
}
