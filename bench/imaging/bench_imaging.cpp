// Benchmarks of the image object's pixel core: depth reduction and widening, pasting a tile into
// the mosaic, creating a large black canvas and saving big mosaics as TIFF.
//
// The pictures come from photo.h, the same generator that writes the peers' PPM input, so the
// figures here and the peers' figures are for the same pixels. Rates are wall-clock: the peers are
// timed that way too.
//
// BM_NaiveReduce is the floor: the reduction rules applied literally, every pixel scanning the
// palette. Before timing it, it checks that DecreaseBpp gives exactly its indices on this picture,
// so a fast path that drifts from the rules shows up here as an error, not as a good figure.
//
// Saves go to $TILMAK_BENCH_OUT (default /tmp), the same place bench_tiff_minimal writes to when
// the comparison script runs both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "imaging/ximage.h"
#include "palette_file.h"
#include "photo.h"

namespace {

constexpr std::int64_t kTileW = 1920;
constexpr std::int64_t kTileH = 1080;

std::string OutDir()
{
    const char* d = std::getenv("TILMAK_BENCH_OUT");
    return d && *d ? d : "/tmp";
}

// A grabbed tile: top-down BGR rows handed to CreateFromBitmap, as a screen grab arrives.
const CxImage& Photo24(std::int64_t w, std::int64_t h)
{
    static std::map<std::pair<std::int64_t, std::int64_t>, std::unique_ptr<CxImage>> cache;
    auto& slot = cache[{w, h}];
    if (!slot) {
        benchphoto::Generator gen(w);
        const std::size_t stride = static_cast<std::size_t>(w) * 3;
        std::vector<std::uint8_t> grab(stride * static_cast<std::size_t>(h));
        for (std::int64_t y = 0; y < h; ++y)
            gen.Row(y, grab.data() + static_cast<std::size_t>(y) * stride, false);
        slot = std::make_unique<CxImage>();
        if (!slot->CreateFromBitmap(grab.data(), w, h, stride, 24, true)) {
            std::fprintf(stderr, "bench_imaging: CreateFromBitmap failed: %s\n", slot->GetLastError());
            std::exit(1);
        }
    }
    return *slot;
}

// The tile reduced to a palette depth, as it is pasted into a palette mosaic.
const CxImage& ReducedTile(std::uint32_t bpp)
{
    static std::map<std::uint32_t, std::unique_ptr<CxImage>> cache;
    auto& slot = cache[bpp];
    if (!slot) {
        slot = std::make_unique<CxImage>(Photo24(kTileW, kTileH));
        if (!slot->DecreaseBpp(bpp, true, nullptr, 0)) {
            std::fprintf(stderr, "bench_imaging: DecreaseBpp(%u) failed: %s\n", bpp, slot->GetLastError());
            std::exit(1);
        }
    }
    return *slot;
}

// The standard palette of a depth, taken from the image object itself.
std::vector<RGBQUAD> StandardPalette(std::uint32_t bpp)
{
    CxImage one;
    one.Create(1, 1, 24);
    one.DecreaseBpp(bpp, true, nullptr, 0);
    const RGBQUAD* p = one.GetPalette();
    return p ? std::vector<RGBQUAD>(p, p + one.GetNumColors()) : std::vector<RGBQUAD>{};
}

// ---------------------------------------------------------------------------------------------
// The straightforward reduction: nearest index by a scan from index 0 (lowest index among equal
// distances, stop at distance 0) with the one-colour memo, the 7/2/4/1 sixteenths each truncated
// toward zero and clamped at each addition, rows from the bottom. Indices come out one per byte.
class NaiveReducer {
public:
    explicit NaiveReducer(std::vector<RGBQUAD> pal) : m_pal(std::move(pal)) {}

    void Run(const CxImage& src, std::vector<std::uint8_t>& out)
    {
        const std::int64_t w = src.GetWidth(), h = src.GetHeight();
        const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
        m_work.resize(rowBytes * static_cast<std::size_t>(h));
        for (std::int64_t y = 0; y < h; ++y)
            std::copy_n(src.GetBits(y), rowBytes, m_work.data() + static_cast<std::size_t>(y) * rowBytes);
        out.resize(static_cast<std::size_t>(w * h));
        m_memoValid = false;
        for (std::int64_t y = 0; y < h; ++y) {
            for (std::int64_t x = 0; x < w; ++x) {
                std::uint8_t* s = Px(x, y, w);
                const RGBQUAD c{s[0], s[1], s[2], 0};
                const std::uint8_t idx = Nearest(c);
                out[static_cast<std::size_t>(y * w + x)] = idx;
                const RGBQUAD q = m_pal[idx];
                const int eb = s[0] - q.rgbBlue, eg = s[1] - q.rgbGreen, er = s[2] - q.rgbRed;
                if (x + 1 < w)
                    Spread(Px(x + 1, y, w), eb, eg, er, 7);
                if (y + 1 < h) {
                    if (x > 0)
                        Spread(Px(x - 1, y + 1, w), eb, eg, er, 2);
                    Spread(Px(x, y + 1, w), eb, eg, er, 4);
                    if (x + 1 < w)
                        Spread(Px(x + 1, y + 1, w), eb, eg, er, 1);
                }
            }
        }
    }

private:
    std::uint8_t* Px(std::int64_t x, std::int64_t y, std::int64_t w)
    {
        return m_work.data() + static_cast<std::size_t>((y * w + x) * 3);
    }
    static std::uint8_t Add(std::uint8_t v, int e, int k)
    {
        const int s = v + e * k / 16;
        return static_cast<std::uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
    }
    static void Spread(std::uint8_t* p, int eb, int eg, int er, int k)
    {
        p[0] = Add(p[0], eb, k);
        p[1] = Add(p[1], eg, k);
        p[2] = Add(p[2], er, k);
    }
    std::uint8_t Nearest(RGBQUAD c)
    {
        if (m_memoValid && c == m_memo)
            return m_memoIdx;
        long best = -1;
        std::size_t bi = 0;
        for (std::size_t i = 0; i < m_pal.size(); ++i) {
            const long db = c.rgbBlue - m_pal[i].rgbBlue, dg = c.rgbGreen - m_pal[i].rgbGreen,
                       dr = c.rgbRed - m_pal[i].rgbRed;
            const long d = db * db + dg * dg + dr * dr;
            if (best < 0 || d < best) {
                best = d;
                bi = i;
                if (d == 0)
                    break;
            }
        }
        m_memo = c;
        m_memoIdx = static_cast<std::uint8_t>(bi);
        m_memoValid = true;
        return m_memoIdx;
    }

    std::vector<RGBQUAD> m_pal;
    std::vector<std::uint8_t> m_work;
    RGBQUAD m_memo{};
    std::uint8_t m_memoIdx = 0;
    bool m_memoValid = false;
};

// Empty when DecreaseBpp agrees with the straightforward reduction on the picture, else what differs.
std::string CheckExact(const CxImage& src, std::uint32_t bpp)
{
    const std::vector<RGBQUAD> pal = StandardPalette(bpp);
    if (bpp == 8) {
        std::array<benchphoto::Rgb, 256> file{};
        if (!benchphoto::LoadPalette8(TILMAK_BENCH_PALETTE, file))
            return "cannot read " TILMAK_BENCH_PALETTE;
        for (std::size_t i = 0; i < 256; ++i)
            if (pal.size() != 256 || pal[i].rgbRed != file[i].r || pal[i].rgbGreen != file[i].g ||
                pal[i].rgbBlue != file[i].b)
                return "the 8-bit palette differs from palette8.txt at index " + std::to_string(i);
    }
    NaiveReducer naive(pal);
    std::vector<std::uint8_t> want;
    naive.Run(src, want);
    CxImage got(src);
    if (!got.DecreaseBpp(bpp, true, nullptr, 0))
        return std::string("DecreaseBpp failed: ") + got.GetLastError();
    const std::int64_t w = src.GetWidth();
    for (std::int64_t y = 0; y < src.GetHeight(); ++y)
        for (std::int64_t x = 0; x < w; ++x)
            if (got.GetPixelIndex(x, y) != want[static_cast<std::size_t>(y * w + x)])
                return "DecreaseBpp(" + std::to_string(bpp) + ") differs from the straightforward reduction at (" +
                       std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

// ---------------------------------------------------------------------------------------------

void BM_DecreaseBpp(benchmark::State& state)
{
    const auto bpp = static_cast<std::uint32_t>(state.range(0));
    const CxImage& src = Photo24(state.range(1), state.range(2));
    CxImage work;
    for (auto _ : state) {
        state.PauseTiming();
        work = src;
        state.ResumeTiming();
        if (!work.DecreaseBpp(bpp, true, nullptr, 0)) {
            state.SkipWithError(work.GetLastError());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * src.GetWidth() * src.GetHeight());
}
BENCHMARK(BM_DecreaseBpp)
    ->ArgNames({"bpp", "w", "h"})
    ->Args({8, kTileW, kTileH})
    ->Args({4, kTileW, kTileH})
    ->Args({1, kTileW, kTileH})
    ->Args({8, 4096, 4096})
    ->Args({4, 4096, 4096})
    ->Args({1, 4096, 4096})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NaiveReduce(benchmark::State& state)
{
    const auto bpp = static_cast<std::uint32_t>(state.range(0));
    const CxImage& src = Photo24(kTileW, kTileH);
    static std::map<std::uint32_t, std::string> checked;
    if (!checked.count(bpp))
        checked[bpp] = CheckExact(src, bpp);
    if (!checked[bpp].empty()) {
        state.SkipWithError(checked[bpp].c_str());
        for (auto _ : state) {
        }
        return;
    }
    NaiveReducer naive(StandardPalette(bpp));
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        naive.Run(src, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * src.GetWidth() * src.GetHeight());
}
BENCHMARK(BM_NaiveReduce)->ArgNames({"bpp"})->Arg(8)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IncreaseBpp(benchmark::State& state)
{
    const auto from = static_cast<std::uint32_t>(state.range(0));
    const auto to = static_cast<std::uint32_t>(state.range(1));
    const CxImage& src = ReducedTile(from);
    CxImage work;
    for (auto _ : state) {
        state.PauseTiming();
        work = src;
        state.ResumeTiming();
        if (!work.IncreaseBpp(to)) {
            state.SkipWithError(work.GetLastError());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * src.GetWidth() * src.GetHeight());
}
BENCHMARK(BM_IncreaseBpp)
    ->ArgNames({"from", "to"})
    ->Args({8, 24})
    ->Args({4, 8})
    ->Args({1, 24})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Pasting a reduced tile into an 8-bit mosaic with the same palette, at successive grid places
// so fresh parts of the mosaic are written, as a capture does.
void BM_MixFrom(benchmark::State& state)
{
    const CxImage& tile = ReducedTile(8);
    static CxImage mosaic;
    if (!mosaic.IsValid()) {
        if (!mosaic.Create(16384, 16384, 8)) {
            state.SkipWithError(mosaic.GetLastError());
            for (auto _ : state) {
            }
            return;
        }
        mosaic.SetPalette(tile.GetPalette(), tile.GetNumColors());
    }
    const std::int64_t cols = mosaic.GetWidth() / tile.GetWidth();
    const std::int64_t rows = mosaic.GetHeight() / tile.GetHeight();
    std::int64_t n = 0;
    for (auto _ : state) {
        const std::int64_t c = n % cols, r = (n / cols) % rows;
        ++n;
        if (!mosaic.MixFrom(tile, c * tile.GetWidth(), r * tile.GetHeight())) {
            state.SkipWithError(mosaic.GetLastError());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * tile.GetWidth() * tile.GetHeight());
}
BENCHMARK(BM_MixFrom)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CreateBlackCanvas(benchmark::State& state)
{
    CxImage canvas;
    for (auto _ : state) {
        if (!canvas.Create(20000, 20000, 8)) {
            state.SkipWithError(canvas.GetLastError());
            break;
        }
        benchmark::DoNotOptimize(canvas.GetBits(0));
        canvas.Destroy();
    }
}
BENCHMARK(BM_CreateBlackCanvas)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Mosaics filled like bench_tiff_minimal's: same generator, same palette, same layout.
CxImage& SaveMosaic(std::uint32_t bpp)
{
    static std::map<std::uint32_t, std::unique_ptr<CxImage>> cache;
    auto& slot = cache[bpp];
    if (!slot) {
        const std::int64_t side = bpp == 8 ? 16384 : 8192;
        slot = std::make_unique<CxImage>();
        if (!slot->Create(side, side, bpp)) {
            std::fprintf(stderr, "bench_imaging: Create failed: %s\n", slot->GetLastError());
            std::exit(1);
        }
        if (bpp == 8) {
            const std::vector<RGBQUAD> pal = StandardPalette(8);
            slot->SetPalette(pal.data(), static_cast<std::uint32_t>(pal.size()));
        }
        benchphoto::Generator gen(side);
        std::vector<std::uint8_t> scratch;
        for (std::int64_t y = 0; y < side; ++y) {
            std::uint8_t* row = slot->GetBits(side - 1 - y);
            if (bpp == 8)
                gen.IndexRow(y, row, scratch);
            else
                gen.Row(y, row, false);
        }
    }
    return *slot;
}

void BM_Save(benchmark::State& state)
{
    const auto bpp = static_cast<std::uint32_t>(state.range(0));
    CxImage& img = SaveMosaic(bpp);
    const std::string path = OutDir() + "/bench-save-" + std::to_string(bpp) + ".tif";
    for (auto _ : state) {
        state.PauseTiming();
        unlink(path.c_str());
        state.ResumeTiming();
        if (!img.Save(path.c_str(), CXIMAGE_FORMAT_TIF)) {
            state.SkipWithError(img.GetLastError());
            break;
        }
    }
    unlink(path.c_str());
    state.SetBytesProcessed(state.iterations() * img.GetWidth() * img.GetHeight() * bpp / 8);
}
BENCHMARK(BM_Save)->ArgNames({"bpp"})->Arg(8)->Arg(24)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
