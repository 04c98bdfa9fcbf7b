// The grab through KWin's ScreenShot2 (KWin renders the area and writes it into a pipe) of a
// 1920 x 1080 rectangle, with and without the copy out of it that a capture step's tile makes.
// run-kwingrab runs it in a private headless KWin, which trusts it through a copy of the
// program's desktop entry, and the X11 grab on a private Xvfb of the same size, in one run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include "grabloop.h"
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
    GrabLoop(state, screen, "KWin refused the grab");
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
