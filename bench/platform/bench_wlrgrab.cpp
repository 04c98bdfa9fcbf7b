// The grab on a wlroots compositor (screen copy into shared memory) of a 1920 x 1080 rectangle,
// with and without the copy out of it that a capture step's tile makes. run-wlrgrab runs it in a
// private headless sway and the X11 grab on a private Xvfb of the same size, in one run.
#include <benchmark/benchmark.h>

#include "grabloop.h"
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
    GrabLoop(state, screen, "the grab was refused");
}

} // namespace

BENCHMARK(BM_WlrGrab)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
