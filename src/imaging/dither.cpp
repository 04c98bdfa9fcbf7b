// Colour depth conversion: reduction to a palette with error diffusion, and widening.
//
// The reduction must give exactly what the plain rule gives: rows bottom-up, each pixel left to
// right; nearest palette index; the error spread as 7/16 to the right, 2/16 below-left, 4/16 below
// and 1/16 below-right ("below" being the next row processed), each product truncated toward zero
// and each addition clamped to 0..255 on its own. The speed comes from an exact nearest-index
// table and from keeping the next row's three pending additions in registers, never from changing
// the arithmetic.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/palettes.h"
#include "imaging/pixelrow.h"
#include "imaging/ximage.h"

namespace {

// Loads one stored row of the source into working values: four 16-bit lanes per pixel, blue,
// green, red and an unused fourth.
void LoadRow(const CxImage& img, std::int64_t y, std::int16_t* out) {
    const std::uint8_t* row = img.GetBits(y);
    const std::int64_t w = img.GetWidth();
    if (img.GetBpp() == 24) {
        for (std::int64_t x = 0; x < w; ++x, row += 3, out += 4) {
            out[0] = row[0];
            out[1] = row[1];
            out[2] = row[2];
            out[3] = 0;
        }
        return;
    }
    const RGBQUAD* pal = img.GetPalette();
    for (std::int64_t x = 0; x < w; ++x, out += 4) {
        const RGBQUAD c = pal[RowIndex(row, x, img.GetBpp())];
        out[0] = c.rgbBlue;
        out[1] = c.rgbGreen;
        out[2] = c.rgbRed;
        out[3] = 0;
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

// Nearest-index rules on a colour packed as blue | green << 8 | red << 16.
//
// 1-bit standard palette (black, white): white is strictly nearer exactly when
// 3 * 255^2 - 510 * (r + g + b) < 0, that is when r + g + b > 382.
struct Nearest1 {
    std::uint8_t operator()(std::uint32_t v) const {
        return ((v & 255u) + ((v >> 8) & 255u) + (v >> 16)) > 382u ? 1 : 0;
    }
};

struct NearestStd {
    NearestTable* table;
    [[gnu::always_inline]] std::uint8_t operator()(std::uint32_t v) const { return table->LookupPacked(v); }
};

// Any other palette: the plain scan, remembering the last colour as the image does.
struct NearestScan {
    const RGBQUAD* pal;
    std::uint32_t count;
    std::uint32_t lastColour = 0xFFFFFFFFu;
    std::uint8_t last = 0;
    std::uint8_t operator()(std::uint32_t v) {
        if (v != lastColour) {
            last = NearestIndexScan(pal, count, static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                    static_cast<std::uint8_t>(v));
            lastColour = v;
        }
        return last;
    }
};

// One row being reduced. cur holds its working values, nxt those of the row processed next (the
// one above), which receives the spread error. The next-row pixels x - 1 and x are kept in
// registers until their last addition is made.
struct RowRun {
    const std::int16_t* cur;
    std::int16_t* nxt;  // nullptr on the last row, or without diffusion
    std::uint8_t* out;
    __m128i carry;  // 7/16 of the last error, for pixel x
    __m128i nA;     // next-row pixel x - 1: has 1/16 from x - 2 and 4/16 from x - 1
    __m128i nB;     // next-row pixel x: has 1/16 from x - 1
};

inline __m128i Clamp255(__m128i v) {
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

inline __m128i Load4(const std::int16_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(std::int16_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Reduces pixel x of a row: the same additions, in the same order, as the plain rule.
template <std::uint32_t Bpp, typename Nearest>
[[gnu::always_inline]] inline void Step(RowRun& r, std::int64_t x, std::int64_t w, Nearest& nearest,
                                        const std::int16_t (*pal)[4], bool diffuse) {
    const __m128i c = Clamp255(_mm_add_epi16(Load4(r.cur + x * 4), r.carry));
    const auto v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(c, c))) & 0xFFFFFFu;
    const std::uint8_t idx = nearest(v);
    PutIndex<Bpp>(r.out, x, idx);
    if (!diffuse) return;
    const __m128i e = _mm_sub_epi16(c, Load4(pal[idx]));
    // Division by 16 truncating toward zero: add 15 to negative products before the shift.
    const __m128i bias = _mm_and_si128(_mm_srai_epi16(e, 15), _mm_set1_epi16(15));
    r.carry = _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(e, _mm_set1_epi16(7)), bias), 4);
    if (!r.nxt) return;
    const __m128i d2 = _mm_srai_epi16(_mm_add_epi16(_mm_slli_epi16(e, 1), bias), 4);
    const __m128i d4 = _mm_srai_epi16(_mm_add_epi16(_mm_slli_epi16(e, 2), bias), 4);
    const __m128i d1 = _mm_srai_epi16(_mm_add_epi16(e, bias), 4);
    if (x > 0) Store4(r.nxt + (x - 1) * 4, Clamp255(_mm_add_epi16(r.nA, d2)));
    r.nA = Clamp255(_mm_add_epi16(r.nB, d4));
    if (x + 1 < w) r.nB = Clamp255(_mm_add_epi16(Load4(r.nxt + (x + 1) * 4), d1));
    if (x + 1 == w) Store4(r.nxt + x * 4, r.nA);  // no pixel to the right sends it 2/16
}

// Reduces src into dst (same size, depth Bpp, palette pal already set).
//
// Each pixel waits on the error of the one before it, so one row alone is a long chain of
// dependent steps. Row y + 1 can go ahead as soon as row y is two pixels further on (its pixel x
// has then received every addition from row y), so several rows are worked on together, each two
// pixels behind the one below it. Every pixel still sees its additions in the plain order.
template <std::uint32_t Bpp, typename Nearest>
void Reduce(const CxImage& src, CxImage& dst, const RGBQUAD* pal, Nearest nearest, bool diffuse) {
    constexpr int kRows = 4;
    const std::int64_t w = src.GetWidth(), h = src.GetHeight();
    alignas(16) std::int16_t palLanes[256][4];
    for (int k = 0; k < 256; ++k) {
        palLanes[k][0] = pal[k].rgbBlue;
        palLanes[k][1] = pal[k].rgbGreen;
        palLanes[k][2] = pal[k].rgbRed;
        palLanes[k][3] = 0;
    }
    std::vector<std::int16_t> storage(static_cast<std::size_t>(w) * 4 * (kRows + 1));
    std::int16_t* buf[kRows + 1];
    for (int i = 0; i <= kRows; ++i) buf[i] = storage.data() + static_cast<std::size_t>(w) * 4 * i;

    LoadRow(src, 0, buf[0]);
    for (std::int64_t y0 = 0; y0 < h; y0 += kRows) {
        const int rows = static_cast<int>(std::min<std::int64_t>(kRows, h - y0));
        RowRun run[kRows];
        for (int i = 0; i < rows; ++i) {
            const std::int64_t y = y0 + i;
            const bool hasNext = diffuse && y + 1 < h;
            if (y + 1 < h) LoadRow(src, y + 1, buf[i + 1]);
            run[i].cur = buf[i];
            run[i].nxt = hasNext ? buf[i + 1] : nullptr;
            run[i].out = dst.GetBits(y);
            run[i].carry = _mm_setzero_si128();
            run[i].nA = _mm_setzero_si128();
            run[i].nB = hasNext ? Load4(buf[i + 1]) : _mm_setzero_si128();
        }
        const std::int64_t steps = w + 2 * (rows - 1);
        std::int64_t s = 0;
        // Ramp up, the full wavefront, ramp down.
        for (; s < std::min<std::int64_t>(steps, 2 * (rows - 1)); ++s)
            for (int i = 0; i < rows; ++i) {
                const std::int64_t x = s - 2 * i;
                if (x >= 0 && x < w) Step<Bpp>(run[i], x, w, nearest, palLanes, diffuse);
            }
        if (rows == kRows) {
            for (; s < w; ++s)
                for (int i = 0; i < kRows; ++i) Step<Bpp>(run[i], s - 2 * i, w, nearest, palLanes, diffuse);
        }
        for (; s < steps; ++s)
            for (int i = 0; i < rows; ++i) {
                const std::int64_t x = s - 2 * i;
                if (x >= 0 && x < w) Step<Bpp>(run[i], x, w, nearest, palLanes, diffuse);
            }
        std::swap(buf[0], buf[rows]);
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
