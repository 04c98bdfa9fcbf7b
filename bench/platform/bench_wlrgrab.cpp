// The grab on a wlroots compositor (screen copy into shared memory) of a 1920 x 1080 rectangle,
// with and without the copy out of it that a capture step's tile makes. run-wlrgrab runs it in a
// private headless sway and the X11 grab on a private Xvfb of the same size, in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrscreen.h"

namespace {

void BM_WlrGrab(benchmark::State& state)
{
    auto connection = CWaylandConnection::Open();
    if (!connection || !connection->GetScreencopy()) {
        state.SkipWithError("no wlroots compositor with screen copy");
        return;
    }
    CWlrScreen screen(connection);
    const CRect rc(0, 0, 1920, 1080);
    std::vector<std::uint8_t> tile(std::size_t(1920) * 1080 * 4);
    for (auto _ : state) {
        auto bitmap = screen.Grab(rc);
        if (!bitmap) {
            state.SkipWithError("the grab was refused");
            return;
        }
        if (state.range(0))
            for (std::int64_t y = 0; y < bitmap->GetHeight(); ++y)
                std::memcpy(tile.data() + y * 1920 * 4, bitmap->GetBits() + y * bitmap->GetStride(), 1920 * 4);
        benchmark::DoNotOptimize(tile.data());
    }
    state.SetLabel(state.range(0) ? "grab + copy out" : "grab");
}

} // namespace

BENCHMARK(BM_WlrGrab)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
