// The grab from a screen-cast stream (PipeWire, BGRx in shared memory) of a 1920 x 1080 rectangle:
// the copy out of the newest frame that every grab of the portal path makes. The stream here is
// mutter's own screen cast of its monitor, the same stream the portal hands out, started without
// the portal's dialog. run-streamgrab runs it in a private headless GNOME session and the X11
// grab on a private Xvfb of the same size, in one run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "muttercontrol.h"

namespace {

CMutterControl* g_pHands = nullptr;

void BM_StreamGrab(benchmark::State& state)
{
    if (!g_pHands || !g_pHands->IsReady()) {
        state.SkipWithError("no mutter screen cast");
        return;
    }
    IScreen& screen = g_pHands->GetScreen();
    const CRect rc(0, 0, 1920, 1080);
    for (auto _ : state) {
        auto bitmap = screen.Grab(rc);
        if (!bitmap || bitmap->GetWidth() != 1920 || bitmap->GetHeight() != 1080) {
            state.SkipWithError("the grab failed or came back at another size");
            return;
        }
        benchmark::DoNotOptimize(bitmap->GetBits());
    }
}

} // namespace

BENCHMARK(BM_StreamGrab)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    ::benchmark::Initialize(&argc, argv);
    QCoreApplication app(argc, argv);
    CMutterControl hands;
    g_pHands = &hands;
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    g_pHands = nullptr;
    return 0;
}
