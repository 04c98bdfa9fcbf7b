// Painting the mosaic view: what one repaint of a full 1,920 x 1,080 viewport costs, at zoom 1,
// 1/16 and 16 and at several scroll positions (the start, the middle, the far end, and offsets
// that fall inside enlarged pixels).
//
//   bench_view [benchmark flags]
//
// BM_PaintViewport: the picture of a 20,000 x 20,000 8-bit mosaic (DrawPicture: converting the
//   visible part and handing it to the painter). The view itself shows the preview-limit text
//   for a mosaic this large; this is what drawing it costs, whatever the mosaic's size.
// BM_PaintLargestPreview: the view's whole repaint (OnDraw) of the largest mosaic it does draw,
//   10,000 x 9,999 pixels.
// Both paint into an image of the backing store's format on the offscreen platform.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "capture/tilmakdoc.h"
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

constexpr int kMap = 20000;
constexpr int kViewW = 1920;
constexpr int kViewH = 1080;

struct Rig {
    CTilmakDoc doc;
    std::unique_ptr<CTilmakView> view;
    QImage target{kViewW, kViewH, QImage::Format_RGB32};

    Rig(int w, int h)
    {
        CxImage mosaic;
        mosaic.Create(w, h, 8);
        RGBQUAD pal[256];
        for (int i = 0; i < 256; ++i)
            pal[i] = MakeRGB(std::uint8_t(i * 3), std::uint8_t(255 - i), std::uint8_t(i * 11));
        mosaic.SetPalette(pal, 256);
        // Every byte written, so the mosaic is in memory as after a capture.
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = mosaic.GetBits(y);
            for (int x = 0; x < w; ++x)
                row[x] = std::uint8_t((x / 5 + y / 3 + ((x * y) >> 10)) & 0xFF);
        }
        doc.SetMosaic(std::move(mosaic));
        doc.SetMapTotal(MapAxis::Width, w);
        doc.SetMapTotal(MapAxis::Height, h);
        view = std::make_unique<CTilmakView>();
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFrameShape(QFrame::NoFrame);
        view->resize(kViewW, kViewH);
        view->SetDocument(&doc);
        view->show(); // lays the viewport out at the view's full size
        QApplication::processEvents();
    }

    void Prepare(float zoom, double fx, double fy, int extraX, int extraY)
    {
        ZoomTo(doc, zoom);
        const int maxX = view->horizontalScrollBar()->maximum();
        const int maxY = view->verticalScrollBar()->maximum();
        view->ScrollToPosition(
            QPoint(std::min(maxX, int(maxX * fx) + extraX), std::min(maxY, int(maxY * fy) + extraY)));
    }
};

// The rigs hold widgets, which must be gone before the application object is: main releases
// them. Function-local statics would be destroyed after main returns, on a dead application.
std::unique_ptr<Rig> g_rig;
std::unique_ptr<Rig> g_previewRig;

Rig& GetRig()
{
    if (!g_rig)
        g_rig = std::make_unique<Rig>(kMap, kMap);
    return *g_rig;
}

Rig& GetPreviewRig()
{
    if (!g_previewRig)
        g_previewRig = std::make_unique<Rig>(10000, 9999);
    return *g_previewRig;
}

float Zoom(int power)
{
    return power >= 0 ? float(1 << power) : 1.0f / float(1 << -power);
}

constexpr double kFrac[4] = {0.0, 0.5, 1.0, 0.5};

// range(0): zoom as 1/16 = -4 ... 16 = 4 (a power of two); range(1): position 0 start, 1 middle,
// 2 end, 3 middle plus an odd offset.
void BM_PaintViewport(benchmark::State& state)
{
    Rig& rig = GetRig();
    const float zoom = Zoom(int(state.range(0)));
    const int pos = int(state.range(1));
    rig.Prepare(zoom, kFrac[pos], kFrac[pos], pos == 3 ? 7 : 0, pos == 3 ? 11 : 0);
    const QRect all(0, 0, kViewW, kViewH);
    const QPoint origin = -rig.view->GetScrollPosition();
    for (auto _ : state) {
        QPainter painter(&rig.target);
        rig.view->DrawPicture(painter, all, &rig.doc.GetImage(), zoom, origin, Qt::white);
        painter.end();
        benchmark::DoNotOptimize(rig.target.constBits());
    }
    const QPoint at = rig.view->GetScrollPosition();
    state.SetLabel(QStringLiteral("zoom %1 at %2,%3").arg(double(zoom)).arg(at.x()).arg(at.y()).toStdString());
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kViewW) * kViewH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintViewport)
    ->ArgsProduct({{0, -4, 4}, {0, 1, 2, 3}})
    ->ArgNames({"zoom2^", "pos"})
    ->Unit(benchmark::kMillisecond);

void BM_PaintLargestPreview(benchmark::State& state)
{
    Rig& rig = GetPreviewRig();
    const float zoom = Zoom(int(state.range(0)));
    const int pos = int(state.range(1));
    rig.Prepare(zoom, kFrac[pos], kFrac[pos], pos == 3 ? 7 : 0, pos == 3 ? 11 : 0);
    const QRect all(0, 0, kViewW, kViewH);
    for (auto _ : state) {
        QPainter painter(&rig.target);
        rig.view->OnDraw(painter, all);
        painter.end();
        benchmark::DoNotOptimize(rig.target.constBits());
    }
    const QPoint at = rig.view->GetScrollPosition();
    state.SetLabel(QStringLiteral("zoom %1 at %2,%3").arg(double(zoom)).arg(at.x()).arg(at.y()).toStdString());
}
BENCHMARK(BM_PaintLargestPreview)
    ->ArgsProduct({{0, -4, 4}, {0, 1, 2, 3}})
    ->ArgNames({"zoom2^", "pos"})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_rig.reset();
    g_previewRig.reset();
    return 0;
}
