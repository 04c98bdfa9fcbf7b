// Measuring a step by its overlap on 1,920 x 1,080 grabs of a detailed map: the drag that did what
// it should (one pass over the shared band and its neighbours), drags that went astray and must be
// searched for, a lost drag, and the stillness test the settling repeats every grab.
#include <benchmark/benchmark.h>

#include <memory>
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

std::unique_ptr<CScreenBitmap> GrabAt(std::int64_t x, std::int64_t y)
{
    auto bmp = CScreenBitmap::Allocate(kW, kH);
    for (std::int64_t j = 0; j < kH; ++j)
        Map().ReadRow(x, y + j, kW, reinterpret_cast<std::uint32_t*>(bmp->GetRow(j)));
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
