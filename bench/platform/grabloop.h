// The loop of the Wayland grab benchmarks: grab a 1920 x 1080 rectangle at the screen's corner
// and, when the benchmark's argument is 1, copy the rows out as a capture step's tile does.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/screen.h"

inline void GrabLoop(benchmark::State& state, IScreen& screen, const char* refused)
{
    const CRect rc(0, 0, 1920, 1080);
    std::vector<std::uint8_t> tile(std::size_t(1920) * 1080 * 4);
    for (auto _ : state) {
        auto bitmap = screen.Grab(rc);
        if (!bitmap) {
            state.SkipWithError(refused);
            return;
        }
        if (state.range(0))
            for (std::int64_t y = 0; y < bitmap->GetHeight(); ++y)
                std::memcpy(tile.data() + y * 1920 * 4, bitmap->GetBits() + y * bitmap->GetStride(), 1920 * 4);
        benchmark::DoNotOptimize(tile.data());
    }
    state.SetLabel(state.range(0) ? "grab + copy out" : "grab");
}
