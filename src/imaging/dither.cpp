// Colour depth conversion: reduction to a palette with error diffusion, and widening.
//
// The reduction must give exactly what the plain rule gives: rows bottom-up, each pixel left to
// right; nearest palette index; the error spread as 7/16 to the right, 2/16 below-left, 4/16 below
// and 1/16 below-right ("below" being the next row processed), each product truncated toward zero
// and each addition clamped to 0..255 on its own. The speed comes from an exact nearest-index
// table and from keeping the next row's three pending additions in registers, never from changing
// the arithmetic.
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/cpu.h"
#include "imaging/palettes.h"
#include "imaging/pixelrow.h"
#include "imaging/reduce.h"
#include "imaging/ximage.h"

namespace {

// Loads one stored row of the source into working values: four 16-bit lanes per pixel, blue,
// green, red and an unused fourth.
void LoadRow(const CxImage& img, std::int64_t y, std::int16_t* out)
{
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
inline void PutIndex(std::uint8_t* row, std::int64_t x, std::uint8_t v)
{
    if constexpr (Bpp == 8) {
        row[x] = v;
    } else if constexpr (Bpp == 4) {
        row[x >> 1] = static_cast<std::uint8_t>(row[x >> 1] | ((x & 1) ? v : (v << 4)));
    } else {
        row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (v << (7 - (x & 7))));
    }
}

// Packs one index per byte into two per byte, the first in the high half.
void PackNibbles(const std::uint8_t* in, std::int64_t w, std::uint8_t* out)
{
    std::int64_t x = 0;
    for (; x + 1 < w; x += 2)
        *out++ = static_cast<std::uint8_t>((in[x] << 4) | in[x + 1]);
    if (x < w)
        *out = static_cast<std::uint8_t>(in[x] << 4);
}

// Nearest-index rules on a colour packed as blue | green << 8 | red << 16.
//
// 1-bit standard palette (black, white): white is strictly nearer exactly when
// 3 * 255^2 - 510 * (r + g + b) < 0, that is when r + g + b > 382.
struct Nearest1 {
    std::uint8_t operator()(std::uint32_t v) const
    {
        return ((v & 255u) + ((v >> 8) & 255u) + (v >> 16)) > 382u ? 1 : 0;
    }
};

struct NearestStd {
    const StandardNearest* table;
    [[gnu::always_inline]] std::uint8_t operator()(std::uint32_t v) const { return table->LookupPacked(v); }
};

// Any other palette: the plain scan, remembering the last colour as the image does.
struct NearestScan {
    const RGBQUAD* pal;
    std::uint32_t count;
    std::uint32_t lastColour = 0xFFFFFFFFu;
    std::uint8_t last = 0;
    std::uint8_t operator()(std::uint32_t v)
    {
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
    std::int16_t* nxt; // nullptr on the last row, or without diffusion
    std::uint8_t* out;
    __m128i carry; // 7/16 of the last error, for pixel x
    __m128i nA;    // next-row pixel x - 1: has 1/16 from x - 2 and 4/16 from x - 1
    __m128i nB;    // next-row pixel x: has 1/16 from x - 1
};

inline __m128i Clamp255(__m128i v)
{
    return _mm_min_epi16(_mm_max_epi16(v, _mm_setzero_si128()), _mm_set1_epi16(255));
}

inline __m128i Load4(const std::int16_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void Store4(std::int16_t* p, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// Reduces pixel x of a row: the same additions, in the same order, as the plain rule.
template <std::uint32_t Bpp, typename Nearest>
[[gnu::always_inline]] inline void Step(RowRun& r, std::int64_t x, std::int64_t w, Nearest& nearest,
                                        const std::int16_t (*pal)[4], bool diffuse)
{
    const __m128i c = Clamp255(_mm_add_epi16(Load4(r.cur + x * 4), r.carry));
    const auto v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(c, c))) & 0xFFFFFFu;
    const std::uint8_t idx = nearest(v);
    PutIndex<Bpp>(r.out, x, idx);
    if (!diffuse)
        return;
    const __m128i e = _mm_sub_epi16(c, Load4(pal[idx]));
    // Division by 16 truncating toward zero: add 15 to negative products before the shift.
    const __m128i bias = _mm_and_si128(_mm_srai_epi16(e, 15), _mm_set1_epi16(15));
    r.carry = _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(e, _mm_set1_epi16(7)), bias), 4);
    if (!r.nxt)
        return;
    const __m128i d2 = _mm_srai_epi16(_mm_add_epi16(_mm_slli_epi16(e, 1), bias), 4);
    const __m128i d4 = _mm_srai_epi16(_mm_add_epi16(_mm_slli_epi16(e, 2), bias), 4);
    const __m128i d1 = _mm_srai_epi16(_mm_add_epi16(e, bias), 4);
    if (x > 0)
        Store4(r.nxt + (x - 1) * 4, Clamp255(_mm_add_epi16(r.nA, d2)));
    r.nA = Clamp255(_mm_add_epi16(r.nB, d4));
    if (x + 1 < w)
        r.nB = Clamp255(_mm_add_epi16(Load4(r.nxt + (x + 1) * 4), d1));
    if (x + 1 == w)
        Store4(r.nxt + x * 4, r.nA); // no pixel to the right sends it 2/16
}

ReductionKernel g_kernel = ReductionKernel::Auto;

bool UseAvx2()
{
    return HaveAvx2() && g_kernel == ReductionKernel::Auto;
}

[[gnu::always_inline]] inline std::int64_t Load8(const void* p)
{
    std::int64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

#define TILMAK_AVX2 __attribute__((target("avx2"), always_inline)) inline

TILMAK_AVX2 __m256i Clamp255x4(__m256i v)
{
    return _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

TILMAK_AVX2 __m256i Gather4(const std::int16_t* a, const std::int16_t* b, const std::int16_t* c, const std::int16_t* d)
{
    return _mm256_set_epi64x(Load8(d), Load8(c), Load8(b), Load8(a));
}

// One 64-bit lane per row: the state of four RowRuns in a register, and back.
TILMAK_AVX2 __m256i PackRuns(const RowRun* r, __m128i RowRun::*m)
{
    return _mm256_set_epi64x(_mm_cvtsi128_si64(r[3].*m), _mm_cvtsi128_si64(r[2].*m), _mm_cvtsi128_si64(r[1].*m),
                             _mm_cvtsi128_si64(r[0].*m));
}

TILMAK_AVX2 void UnpackRuns(RowRun* r, __m128i RowRun::*m, __m256i v)
{
    const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
    r[0].*m = _mm_move_epi64(lo);
    r[1].*m = _mm_move_epi64(_mm_unpackhi_epi64(lo, lo));
    r[2].*m = _mm_move_epi64(hi);
    r[3].*m = _mm_move_epi64(_mm_unpackhi_epi64(hi, hi));
}

// LoadRow for a 24-bit row with AVX2: four pixels per shuffle. A 16-byte load at pixel x reaches
// byte 3x + 15, so the wide loop stops six pixels before the end of the row.
__attribute__((target("avx2"))) void LoadRow24Avx2(const std::uint8_t* row, std::int64_t w, std::int16_t* out)
{
    const __m256i spread = _mm256_setr_epi8(0, -1, 1, -1, 2, -1, -1, -1, 3, -1, 4, -1, 5, -1, -1, -1, //
                                            6, -1, 7, -1, 8, -1, -1, -1, 9, -1, 10, -1, 11, -1, -1, -1);
    std::int64_t x = 0;
    for (; x + 6 <= w; x += 4) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 3));
        const __m256i both = _mm256_broadcastsi128_si256(in);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4), _mm256_shuffle_epi8(both, spread));
    }
    for (; x < w; ++x) {
        out[x * 4] = row[x * 3];
        out[x * 4 + 1] = row[x * 3 + 1];
        out[x * 4 + 2] = row[x * 3 + 2];
        out[x * 4 + 3] = 0;
    }
}

// The steady part of a group of rows, with AVX2. Four rows' pixels (row i at x = s - 2i) share one
// register, four 16-bit lanes each, so every addition is made for the four at once; only the
// nearest-index look-ups go one by one. The rows of one register form a single chain of dependent
// steps, so Quads registers of four rows each run side by side to keep the processor busy. Steps
// s in [sBegin, sEnd) must keep every row strictly inside the picture (0 < x < w - 1), and every
// row must have a next row.
template <std::uint32_t Bpp, int Quads, typename Nearest>
__attribute__((target("avx2"))) void SteadyAvx2(RowRun* run, std::int64_t sBegin, std::int64_t sEnd, Nearest& nearest,
                                                const std::int16_t (*pal)[4])
{
    __m256i carry[Quads], nA[Quads], nB[Quads];
    for (int q = 0; q < Quads; ++q) {
        carry[q] = PackRuns(run + 4 * q, &RowRun::carry);
        nA[q] = PackRuns(run + 4 * q, &RowRun::nA);
        nB[q] = PackRuns(run + 4 * q, &RowRun::nB);
    }
    const __m256i fifteen = _mm256_set1_epi16(15), seven = _mm256_set1_epi16(7);
    // Row i works on pixel x = s - 2i, whose working values start at 4s - 8i.
    const std::int16_t* c[4 * Quads];
    std::int16_t* n[4 * Quads];
    std::uint8_t* o[4 * Quads];
    for (int i = 0; i < 4 * Quads; ++i) {
        c[i] = run[i].cur;
        n[i] = run[i].nxt;
        o[i] = run[i].out;
    }

    for (std::int64_t s = sBegin; s < sEnd; ++s) {
        const std::int64_t k = s * 4;
        for (int q = 0; q < Quads; ++q) {
            const int r = 4 * q; // the quad's first row
            const std::int64_t k0 = k - 8 * r;
            const __m256i p = Gather4(c[r] + k0, c[r + 1] + k0 - 8, c[r + 2] + k0 - 16, c[r + 3] + k0 - 24);
            const __m256i cc = Clamp255x4(_mm256_add_epi16(p, carry[q]));
            const __m256i bytes = _mm256_packus_epi16(cc, cc);
            const auto lo = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(bytes)));
            const auto hi = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm256_extracti128_si256(bytes, 1)));
            const std::uint8_t i0 = nearest(static_cast<std::uint32_t>(lo) & 0xFFFFFFu);
            const std::uint8_t i1 = nearest(static_cast<std::uint32_t>(lo >> 32) & 0xFFFFFFu);
            const std::uint8_t i2 = nearest(static_cast<std::uint32_t>(hi) & 0xFFFFFFu);
            const std::uint8_t i3 = nearest(static_cast<std::uint32_t>(hi >> 32) & 0xFFFFFFu);
            const std::int64_t x0 = s - 2 * r;
            PutIndex<Bpp>(o[r], x0, i0);
            PutIndex<Bpp>(o[r + 1], x0 - 2, i1);
            PutIndex<Bpp>(o[r + 2], x0 - 4, i2);
            PutIndex<Bpp>(o[r + 3], x0 - 6, i3);
            const __m256i e = _mm256_sub_epi16(cc, Gather4(pal[i0], pal[i1], pal[i2], pal[i3]));
            const __m256i bias = _mm256_and_si256(_mm256_srai_epi16(e, 15), fifteen);
            carry[q] = _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(e, seven), bias), 4);
            const __m256i d2 = _mm256_srai_epi16(_mm256_add_epi16(_mm256_slli_epi16(e, 1), bias), 4);
            const __m256i d4 = _mm256_srai_epi16(_mm256_add_epi16(_mm256_slli_epi16(e, 2), bias), 4);
            const __m256i d1 = _mm256_srai_epi16(_mm256_add_epi16(e, bias), 4);
            const __m256i done = Clamp255x4(_mm256_add_epi16(nA[q], d2)); // next-row pixels x - 1, final
            const __m128i doneLo = _mm256_castsi256_si128(done), doneHi = _mm256_extracti128_si256(done, 1);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(n[r] + k0 - 4), doneLo);
            _mm_storeh_pd(reinterpret_cast<double*>(n[r + 1] + k0 - 12), _mm_castsi128_pd(doneLo));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(n[r + 2] + k0 - 20), doneHi);
            _mm_storeh_pd(reinterpret_cast<double*>(n[r + 3] + k0 - 28), _mm_castsi128_pd(doneHi));
            nA[q] = Clamp255x4(_mm256_add_epi16(nB[q], d4));
            nB[q] = Clamp255x4(_mm256_add_epi16(
                Gather4(n[r] + k0 + 4, n[r + 1] + k0 - 4, n[r + 2] + k0 - 12, n[r + 3] + k0 - 20), d1));
        }
    }

    for (int q = 0; q < Quads; ++q) {
        UnpackRuns(run + 4 * q, &RowRun::carry, carry[q]);
        UnpackRuns(run + 4 * q, &RowRun::nA, nA[q]);
        UnpackRuns(run + 4 * q, &RowRun::nB, nB[q]);
    }
}

// Reduces src into the rows of depth Bpp at out, stored row 0 first, stride bytes apart. out may
// be src's own pixels: every source row is read before the rows over it are written (a row of the
// result takes no more bytes than a source row, and rows are read ahead, written behind), and
// each group's rows are cleared first, as fresh memory would be.
//
// Each pixel waits on the error of the one before it, so one row alone is a long chain of
// dependent steps. Row y + 1 can go ahead as soon as row y is two pixels further on (its pixel x
// has then received every addition from row y), so eight rows are worked on together, each two
// pixels behind the one below it. Every pixel still sees its additions in the plain order.
template <std::uint32_t Bpp, typename Nearest>
void Reduce(const CxImage& src, std::uint8_t* out, std::size_t stride, const RGBQUAD* pal, Nearest nearest,
            bool diffuse)
{
    constexpr int kRows = 8;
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
    for (int i = 0; i <= kRows; ++i)
        buf[i] = storage.data() + static_cast<std::size_t>(w) * 4 * i;
    const bool avx2 = UseAvx2();
    auto load = [&](std::int64_t y, std::int16_t* lanes) {
        if (avx2 && src.GetBpp() == 24)
            LoadRow24Avx2(src.GetBits(y), w, lanes);
        else
            LoadRow(src, y, lanes);
    };

    // 4-bit indices are written a byte each to a staging row and packed when the group of rows is
    // done: two pixels sharing an output byte would otherwise make every write a read-modify-write.
    constexpr std::uint32_t kWriteBpp = Bpp == 4 ? 8 : Bpp;
    std::vector<std::uint8_t> staged(Bpp == 4 ? static_cast<std::size_t>(w) * kRows : 0);

    const auto outRow = [out, stride](std::int64_t y) { return out + static_cast<std::size_t>(y) * stride; };
    load(0, buf[0]);
    for (std::int64_t y0 = 0; y0 < h; y0 += kRows) {
        const int rows = static_cast<int>(std::min<std::int64_t>(kRows, h - y0));
        RowRun run[kRows];
        for (int i = 0; i < rows; ++i) {
            const std::int64_t y = y0 + i;
            const bool hasNext = diffuse && y + 1 < h;
            if (y + 1 < h)
                load(y + 1, buf[i + 1]);
            run[i].cur = buf[i];
            run[i].nxt = hasNext ? buf[i + 1] : nullptr;
            run[i].out = Bpp == 4 ? staged.data() + static_cast<std::size_t>(w) * i : outRow(y);
            run[i].carry = _mm_setzero_si128();
            run[i].nA = _mm_setzero_si128();
            run[i].nB = hasNext ? Load4(buf[i + 1]) : _mm_setzero_si128();
        }
        // 1-bit rows are written by OR, and padding is never written.
        std::memset(outRow(y0), 0, stride * static_cast<std::size_t>(rows));
        const std::int64_t steps = w + 2 * (rows - 1);
        std::int64_t s = 0;
        auto oneByOne = [&](std::int64_t until) {
            for (; s < until; ++s)
                for (int i = 0; i < rows; ++i) {
                    const std::int64_t x = s - 2 * i;
                    if (x >= 0 && x < w)
                        Step<kWriteBpp>(run[i], x, w, nearest, palLanes, diffuse);
                }
        };
        // The wide kernel takes the steps where all four rows are inside the picture, away from
        // its edges; the steps before and after go one pixel at a time.
        constexpr std::int64_t kFirst = 2 * (kRows - 1) + 1;
        if (avx2 && rows == kRows && run[kRows - 1].nxt && w - 1 > kFirst) {
            oneByOne(kFirst);
            SteadyAvx2<kWriteBpp, kRows / 4>(run, kFirst, w - 1, nearest, palLanes);
            s = w - 1;
        }
        oneByOne(steps);
        if constexpr (Bpp == 4)
            for (int i = 0; i < rows; ++i)
                PackNibbles(staged.data() + static_cast<std::size_t>(w) * i, w, outRow(y0 + i));
        std::swap(buf[0], buf[rows]);
    }
}

template <std::uint32_t Bpp>
void ReduceDispatch(const CxImage& src, std::uint8_t* out, std::size_t stride, const RGBQUAD* pal, std::uint32_t count,
                    bool standard, bool diffuse)
{
    if (standard && Bpp == 1)
        Reduce<Bpp>(src, out, stride, pal, Nearest1{}, diffuse);
    else if (standard)
        Reduce<Bpp>(src, out, stride, pal, NearestStd{&StandardNearest::For(Bpp)}, diffuse);
    else
        Reduce<Bpp>(src, out, stride, pal, NearestScan{pal, count}, diffuse);
}

void ReduceRows(const CxImage& src, std::uint32_t nbit, std::uint8_t* out, std::size_t stride, const RGBQUAD* pal,
                std::uint32_t count, bool standard, bool diffuse)
{
    switch (nbit) {
    case 1:
        ReduceDispatch<1>(src, out, stride, pal, count, standard, diffuse);
        break;
    case 4:
        ReduceDispatch<4>(src, out, stride, pal, count, standard, diffuse);
        break;
    default:
        ReduceDispatch<8>(src, out, stride, pal, count, standard, diffuse);
        break;
    }
}

bool g_inPlace = true;

} // namespace

void SetReductionKernel(ReductionKernel kernel)
{
    g_kernel = kernel;
}

void SetReductionInPlace(bool bInPlace)
{
    g_inPlace = bInPlace;
}

bool CxImage::DecreaseBpp(std::uint32_t nbit, bool errordiffusion, const RGBQUAD* ppal, std::uint32_t clrimportant)
{
    if (!m_bits) {
        SetError("null image!!!");
        return false;
    }
    if (nbit > m_bpp || (nbit != 1 && nbit != 4 && nbit != 8)) {
        SetError("DecreaseBpp: the target depth must be 1, 4 or 8 and not above the image's");
        return false;
    }
    if (nbit == m_bpp)
        return true;
    if (ppal) {
        const std::uint32_t count = clrimportant ? std::min(clrimportant, 1u << nbit) : (1u << nbit);
        return ReduceTo(nbit, errordiffusion, ppal, count);
    }
    return ReduceTo(nbit, errordiffusion, nullptr, 0);
}

bool CxImage::ReduceTo(std::uint32_t nbit, bool errordiffusion, const RGBQUAD* pal, std::uint32_t count)
{
    const bool standard = pal == nullptr;
    RGBQUAD full[256] = {};
    if (standard) {
        count = StandardPaletteSize(nbit);
        std::copy(StandardPalette(nbit), StandardPalette(nbit) + count, full);
    } else {
        std::copy(pal, pal + count, full);
    }

    const std::size_t stride = static_cast<std::size_t>((m_width * std::int64_t(nbit) + 31) / 32 * 4);
    // The result goes where the picture was, in memory already touched: fresh memory's pages cost
    // a fault each on first write, which made the first tile of a capture take half as long again
    // as the next ones (a tile's memory is the heap's again from the second on). Pixels in a file
    // stay as they are: the file may be where a kept capture lives.
    const bool bInMemory = m_block.backing == PixelBacking::Heap || m_block.backing == PixelBacking::Anonymous;
    if (g_inPlace && bInMemory) {
        ReduceRows(*this, nbit, m_bits, stride, full, count, standard, errordiffusion);
        m_bpp = nbit;
        m_stride = stride;
        ShrinkPixels(m_block, stride * static_cast<std::size_t>(m_height));
        m_bits = m_block.pBits;
        SetPalette(full, 1u << nbit);
        return true;
    }
    CxImage out(m_type);
    if (!out.Create(m_width, m_height, nbit, m_type)) {
        SetError(out.GetLastError());
        return false;
    }
    out.SetPalette(full, 1u << nbit);
    out.CopyAttributes(*this);
    ReduceRows(*this, nbit, out.GetBits(0), stride, full, count, standard, errordiffusion);
    AdoptFrom(out);
    return true;
}

bool CxImage::IncreaseBpp(std::uint32_t nbit)
{
    if (!m_bits) {
        SetError("null image!!!");
        return false;
    }
    if (nbit < m_bpp || (nbit != 4 && nbit != 8 && nbit != 24)) {
        SetError("IncreaseBpp: the target depth must be 4, 8 or 24 and not below the image's");
        return false;
    }
    if (nbit == m_bpp)
        return true;

    CxImage out(m_type);
    if (!out.Allocate(m_width, m_height, nbit)) {
        SetError(out.GetLastError());
        return false;
    }
    out.CopyAttributes(*this);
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
            for (std::int64_t x = 0; x < m_width; ++x)
                SetRowIndex(d, x, nbit, RowIndex(s, x, m_bpp));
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
