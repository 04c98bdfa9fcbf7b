// Drawing a mosaic of any size from its reduced levels, and what the levels cost.
//
//   bench_levels [benchmark flags]
//
// BM_PaintLargeMosaic: the view's whole repaint (OnDraw) of a 1,920 x 1,080 viewport of a
//   60,000 x 60,000 8-bit mosaic, every pixel written, at zoom 1/16, 1/4, 1 and 16, scrolled to
//   the middle. The mosaic and its levels are made once (a few seconds, about 4.8 GB).
// BM_PasteAndLevels: one tile of a capture through a 1,920 x 1,080 region (the 1,536 x 864 pixels
//   it keeps) pasted into a 20,000 x 15,000 mosaic at each grid position in turn, as the document
//   pastes it: paste_ms is the whole paste (the tile made from the grab, converted to the depth,
//   cropped and mixed in), mix_ms the mixing in alone, levels_ms the levels' upkeep for the same
//   tile; the ratios follow. Thread CPU time, page faults included; the same in wall time
//   (*_wall), which a busy machine stretches unevenly. Argument: the depth.
// The levels' memory against the mosaic's for 60,000 x 60,000 at every depth is printed first.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "capture/tilmakdoc.h"
#include "imaging/mosaiclevels.h"
#include "view/tilmakview.h"

namespace {

// Zooms the document's views to zoom (a power of two) with its own commands, which tell them.
void ZoomTo(CTilmakDoc& doc, float zoom)
{
    while (doc.GetZoom() < zoom)
        doc.OnViewZoomIn();
    while (doc.GetZoom() > zoom)
        doc.OnViewZoomOut();
}

constexpr int kBig = 60000;
constexpr int kViewW = 1920;
constexpr int kViewH = 1080;

struct BigRig {
    CTilmakDoc doc;
    std::unique_ptr<CTilmakView> view;
    QImage target{kViewW, kViewH, QImage::Format_RGB32};

    BigRig()
    {
        CxImage mosaic;
        mosaic.Create(kBig, kBig, 8);
        RGBQUAD pal[256];
        for (int i = 0; i < 256; ++i)
            pal[i] = MakeRGB(std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 11));
        mosaic.SetPalette(pal, 256);
        // Every byte written, so the mosaic is in memory as after a capture.
        std::vector<std::uint8_t> pattern(std::size_t(kBig) + 256);
        for (std::size_t x = 0; x < pattern.size(); ++x)
            pattern[x] = std::uint8_t((x / 5 + ((x * x) >> 10)) & 0xFF);
        for (int y = 0; y < kBig; ++y)
            std::memcpy(mosaic.GetBits(y), pattern.data() + (y % 251), kBig);
        doc.SetMosaic(std::move(mosaic));
        doc.SetMapTotal(MapAxis::Width, kBig);
        doc.SetMapTotal(MapAxis::Height, kBig);
        const auto t0 = std::chrono::steady_clock::now();
        doc.PrepareMosaic(); // the mosaic has the map's size already: its levels are made
        std::printf("levels of the 60,000 x 60,000 mosaic made in %.2f s: %s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                    doc.GetLevels().Matches(doc.GetImage()) ? "ok" : "FAILED");
        view = std::make_unique<CTilmakView>();
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(kViewW, kViewH);
        view->SetDocument(&doc);
        view->show();
        QApplication::processEvents();
    }
};

// Made on first use and gone before the application object, as widgets must be.
std::unique_ptr<BigRig> g_pBigRig;

BigRig& GetBigRig()
{
    if (!g_pBigRig)
        g_pBigRig = std::make_unique<BigRig>();
    return *g_pBigRig;
}

void BM_PaintLargeMosaic(benchmark::State& state)
{
    BigRig& rig = GetBigRig();
    const int power = int(state.range(0));
    const float zoom = power >= 0 ? float(1 << power) : 1.0f / float(1 << -power);
    ZoomTo(rig.doc, zoom);
    rig.view->ScrollToPosition(
        QPoint(rig.view->horizontalScrollBar()->maximum() / 2, rig.view->verticalScrollBar()->maximum() / 2));
    const QRect all(0, 0, kViewW, kViewH);
    for (auto _ : state) {
        QPainter painter(&rig.target);
        rig.view->OnDraw(painter, all);
        painter.end();
        benchmark::DoNotOptimize(rig.target.constBits());
    }
    state.SetLabel(QStringLiteral("zoom %1").arg(double(zoom)).toStdString());
}
BENCHMARK(BM_PaintLargeMosaic)->Arg(-4)->Arg(-2)->Arg(0)->Arg(4)->ArgName("zoom2^")->Unit(benchmark::kMillisecond);

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A grabbed region as the screen delivers it: 32-bit BGRX, top-down, with a map's flat colours
// and edges (so the reduction to fewer bits finds exact palette entries, as on a real map).
std::vector<std::uint8_t> MapGrab(int w, int h, const RGBQUAD* pal, int colours)
{
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBQUAD c = pal[1 + ((x / 3 + y / 5 + (x * y) / 97) % (colours - 1))];
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = c.rgbBlue;
            p[1] = c.rgbGreen;
            p[2] = c.rgbRed;
            p[3] = 0;
        }
    return px;
}

void BM_PasteAndLevels(benchmark::State& state)
{
    const std::uint32_t bpp = std::uint32_t(state.range(0));
    constexpr int W = 20000, H = 15000, kRegionW = 1920, kRegionH = 1080;
    constexpr int kMarginX = kRegionW / 10, kMarginY = kRegionH / 10;
    constexpr int kKeptW = kRegionW - 2 * kMarginX, kKeptH = kRegionH - 2 * kMarginY;
    CxImage mosaic;
    mosaic.Create(W, H, bpp);
    if (bpp < 24)
        mosaic.IncreaseBpp(bpp); // the standard palette of the depth, as tiles get
    CxImage probe;
    probe.Create(1, 1, 24);
    if (bpp < 24)
        probe.DecreaseBpp(bpp, true);
    if (bpp < 24)
        mosaic.SetPalette(probe.GetPalette(), probe.GetNumColors());
    CMosaicLevels levels;
    levels.Allocate(mosaic, kViewW, kViewH);
    RGBQUAD pal[256];
    const int colours = bpp == 1 ? 2 : (bpp == 4 ? 16 : 256);
    for (int i = 0; i < colours; ++i)
        pal[i] = bpp < 24 ? probe.GetPaletteColor(std::uint32_t(i))
                          : MakeRGB(std::uint8_t(i * 5), std::uint8_t(255 - i), std::uint8_t(i * 11));
    const std::vector<std::uint8_t> grab = MapGrab(kRegionW, kRegionH, pal, colours);

    const int columns = (W + kKeptW - 1) / kKeptW, rows = (H + kKeptH - 1) / kKeptH;
    int n = 0;
    double paste = 0, mix = 0, upkeep = 0, pasteWall = 0, upkeepWall = 0;
    for (auto _ : state) {
        const int col = n % columns, row = (n / columns) % rows;
        const std::int64_t x = std::int64_t(col) * kKeptW, y = std::int64_t(row) * kKeptH;
        ++n;
        // The document's paste: the tile from the grab, converted, cropped, mixed in.
        const double t0 = ThreadCpuSeconds();
        const double w0 = WallSeconds();
        CxImage tile;
        tile.CreateFromBitmap(grab.data(), kRegionW, kRegionH, std::size_t(kRegionW) * 4, 32, true);
        if (bpp < 24)
            tile.DecreaseBpp(bpp, true);
        tile.Crop(kMarginX, kMarginY, kRegionW - kMarginX, kRegionH - kMarginY);
        const double t1 = ThreadCpuSeconds();
        mosaic.MixFrom(tile, x, H - kKeptH - y);
        const double t2 = ThreadCpuSeconds();
        const double w2 = WallSeconds();
        levels.Update(mosaic, x, y, x + kKeptW, y + kKeptH);
        const double t3 = ThreadCpuSeconds();
        const double w3 = WallSeconds();
        pasteWall += w2 - w0;
        upkeepWall += w3 - w2;
        paste += t2 - t0;
        mix += t2 - t1;
        upkeep += t3 - t2;
        if (n % (columns * rows) == 0) {
            state.PauseTiming();
            mosaic.Clear(0);
            levels.Clear();
            state.ResumeTiming();
        }
    }
    state.counters["paste_ms"] = benchmark::Counter(paste * 1e3 / n);
    state.counters["mix_ms"] = benchmark::Counter(mix * 1e3 / n);
    state.counters["levels_ms"] = benchmark::Counter(upkeep * 1e3 / n);
    state.counters["levels/paste"] = benchmark::Counter(upkeep / paste);
    state.counters["levels/mix"] = benchmark::Counter(upkeep / mix);
    state.counters["paste_wall_ms"] = benchmark::Counter(pasteWall * 1e3 / n);
    state.counters["levels_wall_ms"] = benchmark::Counter(upkeepWall * 1e3 / n);
    state.counters["levels/paste_wall"] = benchmark::Counter(upkeepWall / pasteWall);
}
BENCHMARK(BM_PasteAndLevels)
    ->Arg(8)
    ->Arg(24)
    ->Arg(4)
    ->Arg(1)
    ->ArgName("bpp")
    ->Iterations(13 * 14)
    ->Unit(benchmark::kMillisecond);

void PrintMemory()
{
    for (const std::uint32_t bpp : {1u, 4u, 8u, 24u}) {
        const std::size_t stride = std::size_t((std::int64_t(kBig) * bpp + 31) / 32 * 4);
        const double mosaic = double(stride) * kBig;
        // The levels' sizes without making a mosaic of that size: the same halvings.
        double levels = 0;
        std::int64_t w = kBig, h = kBig;
        for (int k = 0; k < CMosaicLevels::LevelsFor(kBig, kBig, kViewW, kViewH); ++k) {
            w = (w + 1) / 2;
            h = (h + 1) / 2;
            levels += double((w * bpp + 31) / 32 * 4) * double(h);
        }
        std::printf("60,000 x 60,000 at %2u bits: mosaic %.0f MiB, levels %.0f MiB (%.4f of the mosaic)\n", bpp,
                    mosaic / 1048576.0, levels / 1048576.0, levels / mosaic);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PrintMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_pBigRig.reset();
    return 0;
}
