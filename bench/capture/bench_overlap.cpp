// Measuring a step by its overlap on 1,920 x 1,080 grabs of a detailed map: the drag that did what
// it should (one pass over the shared band and its neighbours), drags that went astray and must be
// searched for, a lost drag, and the stillness test the settling repeats every grab. And finding
// the map wherever it went (FindOverlap) on a detailed map, smooth gradients and a sea with
// islands, a little or most of the way across the grab, or beyond it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "capture/geometry.h"
#include "capture/overlapcheck.h"
#include "imaging/palettes.h"
#include "platform/screen.h"
#include "platform/sim/mappicture.h"

namespace {

constexpr std::int64_t kW = 1920, kH = 1080;

const IMapPicture& Map()
{
    static const CPatternMapPicture map = [] {
        std::vector<RGBQUAD> colours;
        const RGBQUAD* pal = StandardPalette(8);
        for (int i = 1; i < 256; ++i)
            colours.push_back(pal[i]);
        return CPatternMapPicture(8000, 6000, colours, 3);
    }();
    return map;
}

// Open sea with an island every 500 pixels each way, a disc of radius 100 of the detailed map: an
// eighth of the map has any detail.
class CIslandsPicture : public IMapPicture {
public:
    std::int64_t GetWidth() const override { return Map().GetWidth(); }
    std::int64_t GetHeight() const override { return Map().GetHeight(); }
    void ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const override
    {
        Map().ReadRow(x, y, n, out);
        const std::int64_t cy = y / 500 * 500 + 250;
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t cx = (x + i) / 500 * 500 + 250;
            if ((x + i - cx) * (x + i - cx) + (y - cy) * (y - cy) >= 100 * 100)
                out[i] = 0x003060C0;
        }
    }
};

const IMapPicture& Smooth()
{
    static const CGradientMapPicture map(4000, 3500);
    return map;
}

const IMapPicture& Islands()
{
    static const CIslandsPicture map;
    return map;
}

std::unique_ptr<CScreenBitmap> GrabAt(std::int64_t x, std::int64_t y, const IMapPicture& map = Map())
{
    auto bmp = CScreenBitmap::Allocate(kW, kH);
    for (std::int64_t j = 0; j < kH; ++j)
        map.ReadRow(x, y + j, kW, reinterpret_cast<std::uint32_t*>(bmp->GetRow(j)));
    return bmp;
}

// args: the map's real shift beyond the planned step, in x and y; the planned step is rightwards
// or, with the third argument 1, downwards.
void BM_MeasureOverlap(benchmark::State& state)
{
    const std::int64_t mx = capture_geometry::Margin(kW), my = capture_geometry::Margin(kH);
    const bool down = state.range(2) != 0;
    const std::int64_t ex = down ? 0 : capture_geometry::StepLength(kW);
    const std::int64_t ey = down ? capture_geometry::StepLength(kH) : 0;
    const std::int64_t rx = state.range(0) == -1000 ? 0 : ex + state.range(0); // -1000: the drag was lost
    const std::int64_t ry = state.range(0) == -1000 ? 0 : ey + state.range(1);
    auto before = GrabAt(2000, 2000);
    auto after = GrabAt(2000 + rx, 2000 + ry);
    OverlapResult r;
    for (auto _ : state) {
        r = MeasureOverlap(*before, *after, ex, ey, mx, my);
        benchmark::DoNotOptimize(r);
    }
    if (r.dx != rx || r.dy != ry)
        state.SkipWithError("wrong shift measured");
    state.SetLabel(OverlapVerdictName(r.verdict));
}
BENCHMARK(BM_MeasureOverlap)
    ->ArgNames({"slip_x", "slip_y", "down"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 0})
    ->Args({5, -5, 0})
    ->Args({50, 50, 0})
    ->Args({-150, 90, 0})
    ->Args({50, -40, 1})
    ->Args({-1000, 0, 0})
    ->Unit(benchmark::kMillisecond);

// args: the map (0 detailed, 1 smooth gradients, 2 sea with islands) and how far it went after a
// drag planned as a step to the right: 0 a little (300, -35), 1 most of the way across the grab
// (1700, 90), 2 beyond it (2000, 40), where the whole search finds nothing (on the sea with
// islands: sea that agrees with sea, but nowhere uniquely).
void BM_FindOverlap(benchmark::State& state)
{
    const IMapPicture* maps[] = {&Map(), &Smooth(), &Islands()};
    const char* names[] = {"detailed", "smooth", "islands"};
    const struct {
        std::int64_t x, y;
    } shifts[] = {{300, -35}, {1700, 90}, {2000, 40}};
    const auto map = state.range(0), far = state.range(1);
    const std::int64_t rx = shifts[far].x, ry = shifts[far].y;
    auto before = GrabAt(300, 500, *maps[map]);
    auto after = GrabAt(300 + rx, 500 + ry, *maps[map]);
    const std::int64_t step = capture_geometry::StepLength(kW);
    OverlapResult r;
    for (auto _ : state) {
        r = FindOverlap(*before, *after, step, 0);
        benchmark::DoNotOptimize(r);
    }
    const bool found = r.verdict == OverlapVerdict::Moved && r.dx == rx && r.dy == ry;
    const OverlapVerdict beyond = map == 2 ? OverlapVerdict::Ambiguous : OverlapVerdict::NoOverlap;
    if (far == 2 ? r.verdict != beyond : !found)
        state.SkipWithError("wrong shift measured");
    state.SetLabel(std::string(names[map]) + ", " + OverlapVerdictName(r.verdict));
}
BENCHMARK(BM_FindOverlap)->ArgNames({"map", "far"})->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

void BM_GrabsAgree(benchmark::State& state)
{
    auto a = GrabAt(100, 100);
    auto b = GrabAt(100, 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(GrabsAgree(*a, *b));
}
BENCHMARK(BM_GrabsAgree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
