// The grab through KWin's ScreenShot2 (KWin renders the area and writes it into a pipe) of a
// 1920 x 1080 rectangle, with and without the copy out of it that a capture step's tile makes.
// run-kwingrab runs it in a private headless KWin, which trusts it through a copy of the
// program's desktop entry, and the X11 grab on a private Xvfb of the same size, in one run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <QCoreApplication>

#include "platform/kwin/kwinscreen.h"
#include "platform/wayland/waylandconnection.h"

namespace {

void BM_KWinGrab(benchmark::State& state)
{
    auto connection = CWaylandConnection::Open();
    if (!connection || !connection->GetOutput()) {
        state.SkipWithError("no Wayland compositor");
        return;
    }
    CKWinScreen screen(connection);
    const CRect rc(0, 0, 1920, 1080);
    std::vector<std::uint8_t> tile(std::size_t(1920) * 1080 * 4);
    for (auto _ : state) {
        auto bitmap = screen.Grab(rc);
        if (!bitmap) {
            state.SkipWithError("KWin refused the grab");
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

BENCHMARK(BM_KWinGrab)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
