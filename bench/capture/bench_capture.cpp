// The capture engine on a simulated desktop: a 20,000 x 15,000 map through a 1,920 x 1,080 region
// at 8 bits, timer delay 0.
//
//   bench_capture [benchmark flags]   BM_PrepareMosaic: preparing the mosaic for the map;
//                                     BM_Step: one step of a capture (grab, convert, crop, paste,
//                                     drag), over whole captures in serpentine order; with
//                                     recovery, the capture kept as the program keeps it, each
//                                     record waiting for the disk (sync 1) or not (sync 0);
//                                     BM_StepStages: the same work, each part timed apart.
//   bench_capture --whole [--advice] [--save PATH] [--map WxH] [--scratch DIR] [--recovery DIR]
//                                     one whole automatic capture through the message filter in
//                                     a fresh process: time, peak memory against the mosaic's
//                                     size, and a pixel-for-pixel check of the mosaic. --map
//                                     captures a map of another size; --scratch puts the mosaic
//                                     in a scratch file in DIR whatever the memory (the rest as
//                                     the program's rule decides); --recovery keeps the running
//                                     capture in DIR as the program does, and reports its disk use.
//
// The simulated screen draws the map on demand; the time it takes for a grab is the stand-in for
// the window system's copy and is reported apart (sim_grab_ms), so what remains is the program's
// own work. --advice asks for large pages for the mosaic (the program does not), to show what that
// advice is worth.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "capture/mosaicmemory.h"
#include "capture/tilmakdoc.h"
#include "core/appmessage.h"
#include "core/tilmakappcore.h"
#include "imaging/palettes.h"
#include "imaging/pixelmemory.h"
#include "platform/sim/mappicture.h"
#include "platform/sim/simdesktop.h"
#include "platform/sim/simtimer.h"
#include "settings/hotkey.h"

namespace {

int kMapW = 20000; // --map changes them for the whole capture
int kMapH = 15000;
const CRect kWindow(0, 60, 1920, 1140);
constexpr ScreenSize kScreen{1920, 1200};

std::vector<RGBQUAD> MapColours()
{
    std::vector<RGBQUAD> out;
    const RGBQUAD* pal = StandardPalette(8);
    for (int i = 1; i < 256; ++i)
        out.push_back(pal[i]);
    return out;
}

// Times the simulated screen's grabs, which stand in for the window system's.
class TimedScreen : public IScreen {
public:
    explicit TimedScreen(IScreen* inner) : m_inner(inner) {}
    ScreenSize GetScreenSize() const override { return m_inner->GetScreenSize(); }
    std::unique_ptr<CScreenBitmap> Grab(const CRect& rc) override
    {
        const auto t0 = std::chrono::steady_clock::now();
        auto bmp = m_inner->Grab(rc);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return bmp;
    }
    double seconds = 0;

private:
    IScreen* m_inner;
};

// The program wired to the simulated desktop as in the tests.
struct Rig {
    CTilmakAppCore app;
    CSimTimer timer;
    CPatternMapPicture picture{kMapW, kMapH, MapColours(), 1, 3};
    CSimDesktop desktop{kScreen, kWindow, &picture};
    TimedScreen screen{&desktop};
    CTilmakDoc doc;

    Rig()
    {
        desktop.SetRecording(false);
        // The program's own work per step, no waiting.
        doc.SetCaptureSettings({.BPP = 8, .delay = 0.0f, .settle = false});
        app.SetMainWindowTimer(&timer);
        app.SetActiveDoc(&doc);
        timer.SetHandler([this](int id) { app.PreTranslateMessage(TilmakMessage::Timer(id)); });
        doc.SetPlatform(
            CapturePlatform{.pScreen = &screen, .pPointer = &desktop, .pMainWindow = &desktop, .pTimer = &timer});
        doc.OnNewDocument();
        doc.SetRegion(kWindow);
        doc.SetMapTotal(MapAxis::Width, kMapW);
        doc.SetMapTotal(MapAxis::Height, kMapH);
    }

    // The start page opening, and the user dragging the map to its top-left corner.
    MosaicState Start()
    {
        doc.BeginCapture();
        MosaicState state = MosaicState::NoMapSize;
        doc.PrepareMosaic(&state);
        desktop.SetOffset(0, 0);
        return state;
    }
};

void BM_PrepareMosaic(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>();
        rig->doc.BeginCapture();
        state.ResumeTiming();
        MosaicState ms = MosaicState::NoMapSize;
        rig->doc.PrepareMosaic(&ms);
        state.PauseTiming();
        if (ms != MosaicState::Ready)
            state.SkipWithError("the mosaic is not ready");
        rig.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrepareMosaic)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

// 13 columns x 18 rows: one whole capture per repetition.
constexpr int kTiles = 13 * 18;

void BM_Step(benchmark::State& state)
{
    SetMosaicMemoryAdvice(state.range(0) != 0);
    CRecoveryStore::SetDurable(state.range(2) != 0);
    Rig rig;
    // With recovery: the running capture kept in a folder as the program keeps it.
    char folder[] = "/tmp/tilmak-bench-recovery-XXXXXX";
    const bool keep = state.range(1) != 0 && mkdtemp(folder) && rig.doc.SetRecoveryFolder(folder);
    if (state.range(1) != 0 && !keep)
        state.SkipWithError("no recovery folder");
    rig.Start();
    int tiles = 0;
    double simGrab = 0;
    for (auto _ : state) {
        rig.screen.seconds = 0;
        rig.doc.Step();
        simGrab += rig.screen.seconds;
        ++tiles;
        if (rig.doc.IsCaptureComplete() && rig.doc.GetPosY() != 0) {
            // Finished: a new capture into the cleared mosaic, as the user would start one.
            state.PauseTiming();
            rig.doc.DeleteContents();
            rig.Start();
            state.ResumeTiming();
        }
    }
    state.counters["sim_grab_ms"] = benchmark::Counter(simGrab * 1e3 / tiles);
    SetMosaicMemoryAdvice(false);
    CRecoveryStore::SetDurable(true);
    if (keep) {
        rig.doc.DiscardKeptCapture();
        for (const char* f : {"/capture.lock", "/capture.pixels.new"})
            std::remove((std::string(folder) + f).c_str());
        rmdir(folder);
    }
}
BENCHMARK(BM_Step)
    ->ArgNames({"advice", "recovery", "sync"})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Args({1, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kTiles)
    ->Repetitions(2)
    ->ReportAggregatesOnly(true);

// The same step taken apart: the grab, the image made from it, the reduction to 8 bits, the crop,
// the paste and the drag, each timed on its own over a whole capture's grid positions. The paste
// uses the interior tiles' crop (one margin off every side), which is what nearly every tile keeps.
void BM_StepStages(benchmark::State& state)
{
    Rig rig;
    rig.Start();
    CTilmakDoc& doc = rig.doc;
    const std::int64_t mX = doc.GetMarginX(), mY = doc.GetMarginY();
    // The tiles go into a mosaic of the map's size and depth beside the document's, stage by stage.
    CxImage mosaic;
    mosaic.Create(kMapW, kMapH, 8);
    mosaic.SetPalette(doc.GetImage().GetPalette(), doc.GetImage().GetNumColors());
    double grab = 0, create = 0, reduce = 0, crop = 0, paste = 0, drag = 0;
    auto lap = [](std::chrono::steady_clock::time_point& t) {
        const auto now = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(now - t).count();
        t = now;
        return s;
    };
    int tiles = 0;
    for (auto _ : state) {
        auto t = std::chrono::steady_clock::now();
        std::unique_ptr<CScreenBitmap> bmp = doc.GrabScreen(doc.GetRegion());
        grab += lap(t);
        CxImage tile;
        tile.CreateFromBitmap(bmp->GetBits(), bmp->GetWidth(), bmp->GetHeight(), bmp->GetStride(), 32, true);
        create += lap(t);
        tile.DecreaseBpp(8, true, nullptr, 0);
        reduce += lap(t);
        tile.Crop(mX, mY, tile.GetWidth() - mX, tile.GetHeight() - mY);
        crop += lap(t);
        mosaic.MixFrom(tile, doc.GetPosX() + mX, mosaic.GetHeight() - tile.GetHeight() - (doc.GetPosY() + mY));
        paste += lap(t);
        bmp.reset();
        const bool more = doc.DragMap(doc.GetDirection());
        drag += lap(t);
        ++tiles;
        if (!more) {
            state.PauseTiming();
            doc.DeleteContents();
            rig.Start();
            state.ResumeTiming();
        }
    }
    auto ms = [tiles](double s) { return benchmark::Counter(s * 1e3 / tiles); };
    state.counters["grab_ms"] = ms(grab);
    state.counters["create_ms"] = ms(create);
    state.counters["reduce_ms"] = ms(reduce);
    state.counters["crop_ms"] = ms(crop);
    state.counters["paste_ms"] = ms(paste);
    state.counters["drag_ms"] = ms(drag);
}
BENCHMARK(BM_StepStages)->Unit(benchmark::kMillisecond)->Iterations(kTiles)->Repetitions(2)->ReportAggregatesOnly(true);

double StatusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, n, key) == 0)
            return std::stod(line.substr(n + 1)) / 1024.0;
    return -1;
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int WholeCapture(bool advice, const char* savePath, const char* scratch, const char* recovery)
{
    SetMosaicMemoryAdvice(advice);
    const std::size_t mosaicBytes = std::size_t(kMapW + 3) / 4 * 4 * std::size_t(kMapH);
    std::printf("available memory %.1f GiB; the rule puts this mosaic in %s\n",
                double(AvailableMemory()) / double(1 << 30),
                WantsPixelFile(mosaicBytes, AvailableMemory()) ? "a scratch file" : "memory");
    if (scratch) {
        SetPixelScratchFolder(scratch);
        SetPixelFileThreshold(mosaicBytes);
    }
    Rig rig;
    if (recovery && !rig.doc.SetRecoveryFolder(recovery)) {
        std::fprintf(stderr, "bench_capture: the recovery folder cannot be used\n");
        return 1;
    }
    const double baseMb = StatusMb("VmRSS:");

    auto t0 = std::chrono::steady_clock::now();
    const MosaicState ms = rig.Start();
    const double prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (ms != MosaicState::Ready) {
        std::fprintf(stderr, "bench_capture: the mosaic is not ready\n");
        return 1;
    }

    const double cpu0 = ThreadCpuSeconds();
    t0 = std::chrono::steady_clock::now();
    rig.app.PreTranslateMessage(TilmakMessage::HotKey(AUTOSTART));
    const int ticks = rig.timer.RunUntilIdle();
    const double captureS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double captureCpuS = ThreadCpuSeconds() - cpu0;
    const int tiles = ticks + 1;
    const double peakMb = StatusMb("VmHWM:");

    const double mosaicMb = double(rig.doc.GetImage().GetSize()) / (1024.0 * 1024.0);
    const PixelBacking backing = rig.doc.GetImage().GetBacking();
    std::printf("whole capture: %d x %d map, %lld x %lld region, 8 bits, delay 0, large-page advice %s\n", kMapW, kMapH,
                static_cast<long long>(kWindow.Width()), static_cast<long long>(kWindow.Height()),
                advice ? "on" : "off");
    std::printf("  complete: %s, tiles %d, grabs %d\n", rig.doc.IsCaptureComplete() ? "yes" : "NO", tiles,
                rig.desktop.GetGrabCount());
    std::printf("  PrepareMosaic: %.2f ms\n", prepareMs);
    std::printf("  per tile, wall: %.2f ms (of which simulated grab %.2f ms); thread CPU: %.2f ms\n",
                captureS * 1e3 / tiles, rig.screen.seconds * 1e3 / tiles, captureCpuS * 1e3 / tiles);
    std::printf("  mosaic %.1f MiB in %s; peak RSS %.1f MiB (%.3f x mosaic); before the capture %.1f MiB\n", mosaicMb,
                backing == PixelBacking::File ? "a scratch file" : "memory", peakMb, peakMb / mosaicMb, baseMb);
    std::printf("  now: anonymous %.1f MiB, file pages %.1f MiB resident\n", StatusMb("RssAnon:"),
                StatusMb("RssFile:"));

    // Every pixel of the mosaic against the map.
    std::vector<std::uint32_t> row(kMapW);
    long long wrong = 0;
    for (int y = 0; y < kMapH; ++y) {
        rig.picture.ReadRow(0, y, kMapW, row.data());
        const std::uint8_t* bits = rig.doc.GetImage().GetBits(kMapH - 1 - y);
        const RGBQUAD* pal = rig.doc.GetImage().GetPalette();
        for (int x = 0; x < kMapW; ++x)
            wrong += PackColor(pal[bits[x]]) != row[std::size_t(x)];
    }
    std::printf("  pixels differing from the map: %lld\n", wrong);
    if (recovery) {
        struct stat pixels {
        }, record{};
        if (stat((std::string(recovery) + "/capture.pixels").c_str(), &pixels) == 0 &&
            stat((std::string(recovery) + "/capture.state").c_str(), &record) == 0)
            std::printf(
                "  kept for recovery: the mosaic's file %.1f MiB on disk (%.1f MiB long), the record %lld bytes\n",
                double(pixels.st_blocks) * 512.0 / (1024.0 * 1024.0), double(pixels.st_size) / (1024.0 * 1024.0),
                static_cast<long long>(record.st_size));
        rig.doc.DiscardKeptCapture();
    }

    if (savePath) {
        t0 = std::chrono::steady_clock::now();
        const bool saved = rig.doc.OnSaveDocument(savePath);
        const double saveS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("  save: %s in %.2f s; peak RSS after saving %.1f MiB (%.3f x mosaic)\n", saved ? "ok" : "FAILED",
                    saveS, StatusMb("VmHWM:"), StatusMb("VmHWM:") / mosaicMb);
        std::remove(savePath);
    }
    return wrong == 0 && rig.doc.IsCaptureComplete() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    bool whole = false, advice = false;
    const char* savePath = nullptr;
    const char* scratch = nullptr;
    const char* recovery = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--whole") == 0)
            whole = true;
        else if (std::strcmp(argv[i], "--no-advice") == 0)
            advice = false;
        else if (std::strcmp(argv[i], "--advice") == 0)
            advice = true;
        else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc)
            savePath = argv[++i];
        else if (std::strcmp(argv[i], "--recovery") == 0 && i + 1 < argc)
            recovery = argv[++i];
        else if (std::strcmp(argv[i], "--scratch") == 0 && i + 1 < argc)
            scratch = argv[++i];
        else if (std::strcmp(argv[i], "--map") == 0 && i + 1 < argc &&
                 std::sscanf(argv[++i], "%dx%d", &kMapW, &kMapH) != 2)
            return 2;
    }
    if (whole)
        return WholeCapture(advice, savePath, scratch, recovery);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
