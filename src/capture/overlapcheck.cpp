#include "capture/overlapcheck.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/screen.h"

namespace {

constexpr std::uint32_t kColourMask = 0x00FFFFFF;
// Two shifts are equally good when the worse disagrees in fewer than twice the better's pixels
// plus this many: a featureless band gives 0 against 0, a real match 0 against hundreds.
constexpr std::int64_t kDistinctPixels = 16;
// Sample points for the search; fewer distinctive points than kMinSamples in the band that every
// searched shift shares means there is nothing there to measure by.
constexpr int kMaxSamples = 48;
constexpr int kMinSamples = 8;
// A shift that fails this many samples is not scored in full.
constexpr int kSampleFailures = 2;
// More shifts than this surviving the samples means the band repeats itself.
constexpr std::size_t kMaxSurvivors = 32;

inline bool PixelsAgree(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t x = (a ^ b) & kColourMask;
    if (x == 0)
        return true;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > kOverlapChannelTolerance || d < -kOverlapChannelTolerance)
            return false;
    }
    return true;
}

struct Grab {
    const std::uint8_t* bits;
    std::int64_t w;
    std::int64_t h;
    std::size_t stride;
    const std::uint32_t* Row(std::int64_t y) const
    {
        return reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::size_t>(y) * stride);
    }
    std::uint32_t At(std::int64_t x, std::int64_t y) const { return Row(y)[x]; }
};

Grab View(const CScreenBitmap& b)
{
    return Grab{b.GetBits(), b.GetWidth(), b.GetHeight(), b.GetStride()};
}

struct Area {
    std::int64_t u0, u1, v0, v1; // in `after`, half-open
    std::int64_t Pixels() const { return (u1 - u0) * (v1 - v0); }
};

Area OverlapArea(const Grab& g, std::int64_t dx, std::int64_t dy)
{
    Area a{std::max<std::int64_t>(0, -dx), std::min(g.w, g.w - dx), std::max<std::int64_t>(0, -dy),
           std::min(g.h, g.h - dy)};
    if (a.u1 < a.u0)
        a.u1 = a.u0;
    if (a.v1 < a.v0)
        a.v1 = a.v0;
    return a;
}

std::int64_t Allowed(const Area& a)
{
    return a.Pixels() / kOverlapDisagreeingShare;
}

// Overlap pixels that disagree at shift (dx, dy); counting stops once it passes `limit`.
std::int64_t Disagreeing(const Grab& before, const Grab& after, std::int64_t dx, std::int64_t dy, std::int64_t limit)
{
    const Area a = OverlapArea(after, dx, dy);
    const std::int64_t n = a.u1 - a.u0;
    std::int64_t count = 0;
    for (std::int64_t v = a.v0; v < a.v1; ++v) {
        const std::uint32_t* pa = after.Row(v) + a.u0;
        const std::uint32_t* pb = before.Row(v + dy) + a.u0 + dx;
        // Rows that agree exactly are the normal case: one flat pass the compiler vectorises.
        std::uint32_t any = 0;
        for (std::int64_t i = 0; i < n; ++i)
            any |= pa[i] ^ pb[i];
        if ((any & kColourMask) == 0)
            continue;
        for (std::int64_t i = 0; i < n; ++i)
            if (!PixelsAgree(pa[i], pb[i]) && ++count > limit)
                return count;
    }
    return count;
}

struct Point {
    std::int64_t u, v;
};

// Points of `after` inside `area` that differ from a neighbour, spread over the area, so that a
// wrong shift fails one of the first few.
std::vector<Point> DistinctivePoints(const Grab& after, const Area& area)
{
    std::vector<Point> out;
    const std::int64_t w = area.u1 - area.u0 - 1, h = area.v1 - area.v0 - 1;
    if (w <= 0 || h <= 0)
        return out;
    constexpr int kCellsX = 6, kCellsY = kMaxSamples / kCellsX;
    for (int cy = 0; cy < kCellsY; ++cy) {
        for (int cx = 0; cx < kCellsX; ++cx) {
            const std::int64_t ua = area.u0 + w * cx / kCellsX, ub = area.u0 + w * (cx + 1) / kCellsX;
            const std::int64_t va = area.v0 + h * cy / kCellsY, vb = area.v0 + h * (cy + 1) / kCellsY;
            bool found = false;
            for (std::int64_t v = va; v < vb && !found; ++v) {
                const std::uint32_t* row = after.Row(v);
                const std::uint32_t* below = after.Row(v + 1);
                for (std::int64_t u = ua; u < ub; ++u) {
                    if (!PixelsAgree(row[u], row[u + 1]) || !PixelsAgree(row[u], below[u])) {
                        out.push_back(Point{u, v});
                        found = true;
                        break;
                    }
                }
            }
        }
    }
    return out;
}

struct Range {
    std::int64_t lo, hi; // inclusive
};

// From no movement to one reach past the expected shift; both ways round an axis not moved along.
Range SearchRange(std::int64_t expect, std::int64_t reach, std::int64_t size)
{
    Range r = expect > 0 ? Range{0, expect + reach} : expect < 0 ? Range{expect - reach, 0} : Range{-reach, reach};
    // At least one pixel must remain shared.
    r.lo = std::max(r.lo, -(size - 1));
    r.hi = std::min(r.hi, size - 1);
    return r;
}

OverlapResult Result(OverlapVerdict verdict, std::int64_t dx, std::int64_t dy, std::int64_t disagreeing)
{
    OverlapResult r;
    r.verdict = verdict;
    r.dx = dx;
    r.dy = dy;
    r.disagreeing = disagreeing;
    return r;
}

} // namespace

bool GrabsAgree(const CScreenBitmap& a, const CScreenBitmap& b)
{
    const Grab ga = View(a), gb = View(b);
    if (ga.w != gb.w || ga.h != gb.h || ga.w <= 0 || ga.h <= 0)
        return false;
    const Area all = OverlapArea(gb, 0, 0);
    const std::int64_t allowed = Allowed(all);
    return Disagreeing(ga, gb, 0, 0, allowed) <= allowed;
}

OverlapResult MeasureOverlap(const CScreenBitmap& beforeBitmap, const CScreenBitmap& afterBitmap, std::int64_t expectX,
                             std::int64_t expectY, std::int64_t reachX, std::int64_t reachY)
{
    const Grab before = View(beforeBitmap), after = View(afterBitmap);
    if (before.w != after.w || before.h != after.h || after.w <= 0 || after.h <= 0 || std::abs(expectX) >= after.w ||
        std::abs(expectY) >= after.h)
        return Result(OverlapVerdict::NoMatch, expectX, expectY, 0);
    reachX = std::max<std::int64_t>(0, reachX);
    reachY = std::max<std::int64_t>(0, reachY);

    // Is another shift as good as this one's `score`? Only the close neighbours can be, on a map
    // with any detail; a featureless band agrees with all of them.
    const auto rivalled = [&](std::int64_t dx, std::int64_t dy, std::int64_t score) {
        const std::int64_t limit = 2 * score + kDistinctPixels - 1;
        for (const Point d : {Point{1, 0}, Point{-1, 0}, Point{0, 1}, Point{0, -1}}) {
            const std::int64_t nx = dx + d.u, ny = dy + d.v;
            if (std::abs(nx) >= after.w || std::abs(ny) >= after.h)
                continue;
            if (Disagreeing(before, after, nx, ny, limit) <= limit)
                return true;
        }
        return false;
    };

    // The drag did what it should: the common case, settled at the cost of a few passes.
    const Area expectedArea = OverlapArea(after, expectX, expectY);
    const std::int64_t expectedScore = Disagreeing(before, after, expectX, expectY, Allowed(expectedArea));
    if (expectedScore <= Allowed(expectedArea) && !rivalled(expectX, expectY, expectedScore))
        return Result(OverlapVerdict::Verified, expectX, expectY, expectedScore);

    // Search. Sample points come from the part of `after` that every searched shift keeps.
    const Range rx = SearchRange(expectX, reachX, after.w), ry = SearchRange(expectY, reachY, after.h);
    const Area common{std::max<std::int64_t>(0, -rx.lo), std::min(after.w, after.w - rx.hi),
                      std::max<std::int64_t>(0, -ry.lo), std::min(after.h, after.h - ry.hi)};
    if (common.u1 - common.u0 < 2 || common.v1 - common.v0 < 2)
        return Result(OverlapVerdict::NoMatch, expectX, expectY, 0);
    const std::vector<Point> samples = DistinctivePoints(after, common);
    if (static_cast<int>(samples.size()) < kMinSamples)
        return Result(OverlapVerdict::Ambiguous, expectX, expectY, 0);

    std::vector<std::uint32_t> want(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        want[i] = after.At(samples[i].u, samples[i].v);
    std::vector<Point> survivors;
    for (std::int64_t dy = ry.lo; dy <= ry.hi; ++dy) {
        for (std::int64_t dx = rx.lo; dx <= rx.hi; ++dx) {
            int failures = 0;
            for (std::size_t i = 0; i < samples.size(); ++i) {
                if (!PixelsAgree(want[i], before.At(samples[i].u + dx, samples[i].v + dy)) &&
                    ++failures >= kSampleFailures)
                    break;
            }
            if (failures < kSampleFailures) {
                survivors.push_back(Point{dx, dy});
                if (survivors.size() > kMaxSurvivors)
                    return Result(OverlapVerdict::Ambiguous, expectX, expectY, 0);
            }
        }
    }

    // Score the survivors in full; the best must agree, and no other may be as good.
    std::int64_t bestScore = -1, bestX = 0, bestY = 0;
    std::vector<std::int64_t> scores(survivors.size());
    for (std::size_t i = 0; i < survivors.size(); ++i) {
        const Area a = OverlapArea(after, survivors[i].u, survivors[i].v);
        scores[i] = Disagreeing(before, after, survivors[i].u, survivors[i].v, Allowed(a));
        if (scores[i] <= Allowed(a) && (bestScore < 0 || scores[i] < bestScore)) {
            bestScore = scores[i];
            bestX = survivors[i].u;
            bestY = survivors[i].v;
        }
    }
    if (bestScore < 0)
        return Result(OverlapVerdict::NoMatch, expectX, expectY, 0);
    for (std::size_t i = 0; i < survivors.size(); ++i) {
        const bool isBest = survivors[i].u == bestX && survivors[i].v == bestY;
        const Area a = OverlapArea(after, survivors[i].u, survivors[i].v);
        if (!isBest && scores[i] <= Allowed(a) && scores[i] < 2 * bestScore + kDistinctPixels)
            return Result(OverlapVerdict::Ambiguous, expectX, expectY, 0);
    }
    if (rivalled(bestX, bestY, bestScore))
        return Result(OverlapVerdict::Ambiguous, expectX, expectY, 0);

    OverlapVerdict verdict = OverlapVerdict::Moved;
    if (bestX == expectX && bestY == expectY)
        verdict = OverlapVerdict::Verified;
    else if (bestX == 0 && bestY == 0)
        verdict = OverlapVerdict::NoMovement;
    return Result(verdict, bestX, bestY, bestScore);
}

const char* OverlapVerdictName(OverlapVerdict verdict)
{
    switch (verdict) {
    case OverlapVerdict::Verified:
        return "verified";
    case OverlapVerdict::Moved:
        return "moved";
    case OverlapVerdict::NoMovement:
        return "no movement";
    case OverlapVerdict::NoMatch:
        return "no match";
    case OverlapVerdict::Ambiguous:
        return "ambiguous";
    }
    return "?";
}
