#include "capture/overlapsearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace overlap {
namespace {

// The coarsest copy's shorter side is at least this: fewer pixels would no longer tell a map's
// places apart.
constexpr std::int64_t kCoarseSide = 32;
// Candidates kept from the coarsest copy, and from each finer one.
constexpr std::size_t kCoarseCandidates = 24;
constexpr std::size_t kFineCandidates = 8;
// The best featureless shifts proposed besides.
constexpr std::size_t kFeaturelessCandidates = 2;
// A candidate is refined over this many pixels either way of where the coarser copy put it.
constexpr std::int64_t kRefineReach = 2;
// Refining scores a shift by about this many pixels of the overlap, in spans of this many rows.
constexpr std::int64_t kSampledPixels = 4096;
constexpr std::int64_t kSampledRows = 32;
// Detail in an overlap: the sum of the colour differences between neighbouring pixels. Less than
// this is featureless.
constexpr double kLeastDetail = 96.0;

// A reduced copy: each pixel the mean of a square of the grab, colour bytes only (the fourth 0).
struct Level {
    std::int64_t w = 0;
    std::int64_t h = 0;
    // Not zeroed when made: every pixel is written, and a screen's worth would cost a pass more.
    std::unique_ptr<std::uint32_t[]> px;
    const std::uint32_t* Row(std::int64_t y) const { return px.get() + static_cast<std::size_t>(y * w); }
    std::uint32_t* Row(std::int64_t y) { return px.get() + static_cast<std::size_t>(y * w); }

    Level(std::int64_t width, std::int64_t height)
        : w(width), h(height), px(new std::uint32_t[static_cast<std::size_t>(std::max<std::int64_t>(1, w * h))])
    {}
};

inline std::uint32_t Mean4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    // Blue and red in two 16-bit lanes, green apart: four bytes' sums never carry across.
    const std::uint32_t br = (a & 0x00FF00FF) + (b & 0x00FF00FF) + (c & 0x00FF00FF) + (d & 0x00FF00FF) + 0x00020002;
    const std::uint32_t g = (a & 0x0000FF00) + (b & 0x0000FF00) + (c & 0x0000FF00) + (d & 0x0000FF00) + 0x00000200;
    return ((br >> 2) & 0x00FF00FF) | ((g >> 2) & 0x0000FF00);
}

template <class Source>
Level Halve(const Source& s)
{
    Level out(s.w / 2, s.h / 2);
    for (std::int64_t y = 0; y < out.h; ++y) {
        const std::uint32_t* r0 = s.Row(2 * y);
        const std::uint32_t* r1 = s.Row(2 * y + 1);
        std::uint32_t* o = out.Row(y);
        for (std::int64_t x = 0; x < out.w; ++x)
            o[x] = Mean4(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
    }
    return out;
}

inline int PixelSad(std::uint32_t a, std::uint32_t b)
{
    return std::abs(int(a & 0xFF) - int(b & 0xFF)) + std::abs(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) +
           std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF));
}

// The sum of the colour bytes' absolute differences over n pixels; with bMask, the fourth bytes
// (which a grab may fill with anything) are left out.
template <bool bMask>
std::uint64_t RowSad(const std::uint32_t* a, const std::uint32_t* b, std::int64_t n)
{
    std::uint64_t sum = 0;
    std::int64_t i = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(static_cast<int>(kColourMask));
    __m128i acc = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        if constexpr (bMask) {
            x = _mm_and_si128(x, mask);
            y = _mm_and_si128(y, mask);
        }
        acc = _mm_add_epi64(acc, _mm_sad_epu8(x, y));
    }
    sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(acc)) +
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
    for (; i < n; ++i)
        sum += static_cast<std::uint64_t>(PixelSad(a[i], b[i]));
    return sum;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t f)
{
    return a >= 0 ? a / f : -((-a + f - 1) / f);
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t f)
{
    return -FloorDiv(-a, f);
}

// The window at a copy reduced f times, no wider than the copy allows (`least` pixels shared).
Window Scaled(const Window& w, std::int64_t f, std::int64_t width, std::int64_t height, std::int64_t least)
{
    return Window{std::max(FloorDiv(w.xlo, f), -(width - least)), std::min(CeilDiv(w.xhi, f), width - least),
                  std::max(FloorDiv(w.ylo, f), -(height - least)), std::min(CeilDiv(w.yhi, f), height - least)};
}

struct Scored {
    Shift s;
    double score = 0; // disagreement for the detail shared; for a featureless shift, per pixel
    bool featureless = false;
};

// Better first: shifts with detail before featureless ones, then by score.
bool Better(const Scored& a, const Scored& b)
{
    if (a.featureless != b.featureless)
        return !a.featureless;
    return a.score < b.score;
}

// Disagreement and detail over a sample of an overlap: kSampledRows rows spread over it, each at
// no fixed place within its band of rows, and in each a span at no fixed place along it, about
// kSampledPixels pixels in all. Many rows, so that a map whose rows repeat in blocks (or whose
// noise does) cannot hide a shift between the rows looked at.
template <class A, class B, bool bMask>
struct Sampler {
    const A& after;
    const B& before;

    template <class F>
    static void ForEachSpan(const Area& area, F&& f)
    {
        const std::int64_t rows = std::min(area.Height(), kSampledRows);
        if (rows <= 0 || area.Width() <= 0)
            return;
        const std::int64_t step = area.Height() / rows;
        const std::int64_t n = std::min(area.Width(), std::max<std::int64_t>(16, kSampledPixels / rows));
        for (std::int64_t k = 0; k < rows; ++k) {
            const std::uint32_t h = static_cast<std::uint32_t>(k + 1) * 2654435761u;
            const std::int64_t v = area.v0 + k * step + std::int64_t((h >> 8) % std::uint32_t(step));
            const std::int64_t u = area.u0 + std::int64_t((h >> 16) % std::uint32_t(area.Width() - n + 1));
            f(v, u, n);
        }
    }

    // Mean disagreement per pixel at s.
    double Disagreement(Shift s, const Area& area) const
    {
        std::uint64_t sum = 0;
        std::int64_t count = 0;
        ForEachSpan(area, [&](std::int64_t v, std::int64_t u, std::int64_t n) {
            sum += RowSad<bMask>(after.Row(v) + u, before.Row(v + s.dy) + u + s.dx, n);
            count += n;
        });
        return count > 0 ? double(sum) / double(count) : 0.0;
    }

    // Mean detail per pixel of `after` over the same spans, and whether there is enough of it.
    double Detail(const Area& area, bool& featureless) const
    {
        std::uint64_t sum = 0;
        std::int64_t count = 0;
        ForEachSpan(area, [&](std::int64_t v, std::int64_t u, std::int64_t n) {
            const std::uint32_t* row = after.Row(v) + u;
            if (u + n < area.u1)
                sum += RowSad<bMask>(row, row + 1, n);
            else if (n > 1)
                sum += RowSad<bMask>(row, row + 1, n - 1);
            if (v + 1 < area.v1)
                sum += RowSad<bMask>(row, after.Row(v + 1) + u, n);
            count += n;
        });
        featureless = double(sum) < kLeastDetail;
        return count > 0 ? double(sum) / double(count) : 0.0;
    }
};

// Every shift of the window at the coarsest copies, the local best of each neighbourhood kept.
std::vector<Scored> SearchCoarse(const Level& after, const Level& before, const Window& win)
{
    const std::int64_t w = after.w, h = after.h;
    // The detail of `after` summed over any rectangle: an integral of each pixel's differences
    // with its right and lower neighbours.
    std::vector<std::uint64_t> integral(static_cast<std::size_t>((w + 1) * (h + 1)), 0);
    for (std::int64_t v = 0; v < h; ++v) {
        const std::uint32_t* row = after.Row(v);
        const std::uint32_t* below = v + 1 < h ? after.Row(v + 1) : nullptr;
        std::uint64_t run = 0;
        for (std::int64_t u = 0; u < w; ++u) {
            if (u + 1 < w)
                run += static_cast<std::uint64_t>(PixelSad(row[u], row[u + 1]));
            if (below)
                run += static_cast<std::uint64_t>(PixelSad(row[u], below[u]));
            integral[static_cast<std::size_t>((v + 1) * (w + 1) + u + 1)] =
                integral[static_cast<std::size_t>(v * (w + 1) + u + 1)] + run;
        }
    }
    const auto detail = [&](const Area& a) {
        const auto at = [&](std::int64_t u, std::int64_t v) {
            return integral[static_cast<std::size_t>(v * (w + 1) + u)];
        };
        return at(a.u1, a.v1) + at(a.u0, a.v0) - at(a.u0, a.v1) - at(a.u1, a.v0);
    };

    const std::int64_t nx = win.xhi - win.xlo + 1, ny = win.yhi - win.ylo + 1;
    if (nx <= 0 || ny <= 0)
        return {};
    std::vector<Scored> grid(static_cast<std::size_t>(nx * ny));
    std::vector<bool> valid(grid.size(), false);
    std::vector<std::int64_t> pixels(grid.size(), 0);
    for (std::int64_t dy = win.ylo; dy <= win.yhi; ++dy) {
        for (std::int64_t dx = win.xlo; dx <= win.xhi; ++dx) {
            const Shift s{dx, dy};
            const Area a = OverlapArea(w, h, s);
            if (a.Width() < 2 || a.Height() < 2)
                continue;
            std::uint64_t d = 0;
            for (std::int64_t v = a.v0; v < a.v1; ++v)
                d += RowSad<false>(after.Row(v) + a.u0, before.Row(v + dy) + a.u0 + dx, a.Width());
            const double g = double(detail(a));
            const std::size_t i = static_cast<std::size_t>((dy - win.ylo) * nx + (dx - win.xlo));
            valid[i] = true;
            grid[i].s = s;
            grid[i].featureless = g < kLeastDetail;
            grid[i].score = grid[i].featureless ? double(d) / double(a.Pixels()) : double(d) / g;
            pixels[i] = a.Pixels();
        }
    }
    // A narrow overlap scores by few pixels, as well as the true shift by chance now and then: the
    // shifts with detail rank by how far they stand out from the typical score, for their number
    // of pixels.
    std::vector<double> scores;
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (valid[i] && !grid[i].featureless)
            scores.push_back(grid[i].score);
    if (!scores.empty()) {
        std::nth_element(scores.begin(), scores.begin() + static_cast<std::ptrdiff_t>(scores.size() / 2), scores.end());
        const double typical = scores[scores.size() / 2];
        for (std::size_t i = 0; i < grid.size(); ++i)
            if (valid[i] && !grid[i].featureless)
                grid[i].score = (grid[i].score - typical) * std::sqrt(double(pixels[i]));
    }

    std::vector<Scored> detailed, featureless;
    for (std::int64_t y = 0; y < ny; ++y) {
        for (std::int64_t x = 0; x < nx; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * nx + x);
            if (!valid[i])
                continue;
            bool localBest = true;
            for (std::int64_t j = std::max<std::int64_t>(0, y - 1); j <= std::min(ny - 1, y + 1) && localBest; ++j)
                for (std::int64_t k = std::max<std::int64_t>(0, x - 1); k <= std::min(nx - 1, x + 1); ++k) {
                    const std::size_t o = static_cast<std::size_t>(j * nx + k);
                    // Of two equal neighbours the first in scan order stands for both.
                    if (o != i && valid[o] && (Better(grid[o], grid[i]) || (!Better(grid[i], grid[o]) && o < i))) {
                        localBest = false;
                        break;
                    }
                }
            if (localBest)
                (grid[i].featureless ? featureless : detailed).push_back(grid[i]);
        }
    }
    const auto keepBest = [](std::vector<Scored>& v, std::size_t n) {
        const std::size_t k = std::min(n, v.size());
        std::partial_sort(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end(), Better);
        v.resize(k);
    };
    keepBest(detailed, kCoarseCandidates);
    keepBest(featureless, kFeaturelessCandidates);
    detailed.insert(detailed.end(), featureless.begin(), featureless.end());
    return detailed;
}

// Each candidate of the copy twice as coarse moved to its best shift in `after` and `before`, a
// copy twice as fine, within the window; `keep` of them, best first.
template <class A, class B, bool bMask>
std::vector<Scored> Refine(const A& after, const B& before, const std::vector<Scored>& coarse, const Window& win,
                           std::size_t keep)
{
    const Sampler<A, B, bMask> sampler{after, before};
    std::vector<Scored> out;
    for (const Scored& c : coarse) {
        Shift best{};
        double bestD = std::numeric_limits<double>::max();
        Area bestArea{};
        for (std::int64_t j = -kRefineReach; j <= kRefineReach; ++j) {
            for (std::int64_t i = -kRefineReach; i <= kRefineReach; ++i) {
                const Shift s{2 * c.s.dx + i, 2 * c.s.dy + j};
                if (s.dx < win.xlo || s.dx > win.xhi || s.dy < win.ylo || s.dy > win.yhi)
                    continue;
                const Area a = OverlapArea(after.w, after.h, s);
                if (a.Width() < 1 || a.Height() < 1)
                    continue;
                const double d = sampler.Disagreement(s, a);
                if (d < bestD) {
                    bestD = d;
                    best = s;
                    bestArea = a;
                }
            }
        }
        if (bestD == std::numeric_limits<double>::max())
            continue;
        if (std::any_of(out.begin(), out.end(), [&](const Scored& o) { return o.s == best; }))
            continue;
        Scored r;
        r.s = best;
        const double g = sampler.Detail(bestArea, r.featureless);
        r.featureless = r.featureless || c.featureless;
        r.score = r.featureless ? bestD : bestD / std::max(g, 1e-9);
        out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), Better);
    if (out.size() > keep) {
        // The featureless ones stay: they tell a featureless overlap from none.
        std::vector<Scored> kept(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(keep));
        for (std::size_t i = keep; i < out.size(); ++i)
            if (out[i].featureless && kept.size() < keep + kFeaturelessCandidates)
                kept.push_back(out[i]);
        out = std::move(kept);
    }
    return out;
}

} // namespace

std::int64_t CoarseFactor(std::int64_t w, std::int64_t h)
{
    std::int64_t f = 1;
    while (std::min(w, h) / (2 * f) >= kCoarseSide)
        f *= 2;
    return f;
}

std::vector<Shift> CandidateShifts(const Grab& before, const Grab& after, const Window& window)
{
    if (window.xlo > window.xhi || window.ylo > window.yhi || after.w <= 0 || after.h <= 0)
        return {};
    // Reduced copies down to the coarsest: afterLevels[l - 1] is reduced 2^l times.
    const std::int64_t factor = CoarseFactor(after.w, after.h);
    std::vector<Level> afterLevels, beforeLevels;
    for (std::int64_t f = 2; f <= factor; f *= 2) {
        afterLevels.push_back(afterLevels.empty() ? Halve(after) : Halve(afterLevels.back()));
        beforeLevels.push_back(beforeLevels.empty() ? Halve(before) : Halve(beforeLevels.back()));
    }

    std::vector<Scored> candidates;
    if (afterLevels.empty()) {
        // Grabs too small to reduce: every shift at full size, as the coarse search does.
        Level a(after.w, after.h), b(after.w, after.h);
        for (std::int64_t y = 0; y < after.h; ++y)
            for (std::int64_t x = 0; x < after.w; ++x) {
                a.Row(y)[x] = after.Row(y)[x] & kColourMask;
                b.Row(y)[x] = before.Row(y)[x] & kColourMask;
            }
        candidates = SearchCoarse(a, b, Scaled(window, 1, a.w, a.h, 1));
    } else {
        const Level& ca = afterLevels.back();
        candidates = SearchCoarse(ca, beforeLevels.back(), Scaled(window, factor, ca.w, ca.h, 2));
        for (std::size_t l = afterLevels.size() - 1; l-- > 0;) {
            const Level& a = afterLevels[l];
            const std::int64_t f = std::int64_t(1) << (l + 1);
            candidates = Refine<Level, Level, false>(a, beforeLevels[l], candidates, Scaled(window, f, a.w, a.h, 1),
                                                     kFineCandidates);
        }
        candidates = Refine<Grab, Grab, true>(after, before, candidates, window, kFineCandidates);
    }
    std::vector<Shift> out;
    for (const Scored& c : candidates)
        if (std::find(out.begin(), out.end(), c.s) == out.end())
            out.push_back(c.s);
    return out;
}

} // namespace overlap
