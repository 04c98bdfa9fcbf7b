#include "imaging/tiffbands.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "imaging/saveprogress.h"
#include "imaging/tiffsink.h"
#include "imaging/ximage.h"

namespace {

unsigned g_threads = 0;      // 0: the machine's
std::size_t g_bandBytes = 0; // 0: the default
constexpr std::size_t kBandBytes = std::size_t(8) << 20;
constexpr unsigned kMaxThreads = 16;
constexpr unsigned kMinCores = 4;

// One band's strips, compressed.
struct Band {
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> jpegTables; // the tables every strip refers to, from the first band
    std::vector<std::size_t> sizes;       // of each strip, in order, within data
    bool done = false;
    bool ok = true;
    WriteFailure failure;
};

// Compresses rows [first, first + rows) of img as a picture of their own, whose strips are the
// picture's strips from first on.
void CompressBand(const CxImage& img, const TiffForm& form, std::uint32_t first, std::uint32_t rows, Band& band)
{
    std::vector<std::uint8_t> mem;
    TiffSink sink;
    sink.mem = &mem;
    TIFF* tif = OpenTiffSink(sink, "band", false);
    if (!tif) {
        band.ok = false;
        band.failure = {0, sink.errors};
        return;
    }
    SetTiffTags(tif, form, rows);
    if (form.wholeStrips) {
        band.ok = WriteStrips(tif, img, form, first, rows, [](std::uint32_t) { return true; }) == WriteResult::Ok;
    } else {
        std::vector<std::uint8_t> row(form.rowBytes);
        for (std::uint32_t r = 0; r < rows && band.ok; ++r) {
            TiffRow(img, form, first + r, row.data());
            band.ok = TIFFWriteScanline(tif, row.data(), r, 0) >= 0;
        }
    }
    band.ok = band.ok && TIFFFlushData(tif);
    std::uint32_t tableBytes = 0;
    void* tables = nullptr;
    if (band.ok && first == 0 && form.compression == COMPRESSION_JPEG &&
        TIFFGetField(tif, TIFFTAG_JPEGTABLES, &tableBytes, &tables) && tables)
        band.jpegTables.assign(static_cast<std::uint8_t*>(tables), static_cast<std::uint8_t*>(tables) + tableBytes);
    if (band.ok) {
        const std::uint32_t strips = TIFFNumberOfStrips(tif);
        for (std::uint32_t s = 0; s < strips; ++s) {
            const std::uint64_t offset = TIFFGetStrileOffset(tif, s), size = TIFFGetStrileByteCount(tif, s);
            if (offset + size > mem.size()) {
                band.ok = false;
                break;
            }
            band.data.insert(band.data.end(), mem.begin() + static_cast<std::ptrdiff_t>(offset),
                             mem.begin() + static_cast<std::ptrdiff_t>(offset + size));
            band.sizes.push_back(static_cast<std::size_t>(size));
        }
    }
    if (!band.ok)
        band.failure = {sink.err, sink.errors.empty() ? std::string("cannot compress a band") : sink.errors};
    TIFFCleanup(tif);
}

} // namespace

void SetTiffBandsForTests(unsigned threads, std::size_t bandBytes)
{
    g_threads = threads;
    g_bandBytes = bandBytes;
}

TiffBands ChooseTiffBands(const TiffForm& form)
{
    TiffBands b;
    // Bands cost some processor time of their own (a handle per band, the strips copied once more):
    // on two cores, busy with other work besides, they took 5 to 15 % more of it and the save took
    // no less time than row after row. Below four cores the strips are written row after row.
    const unsigned cores = std::thread::hardware_concurrency();
    b.threads = g_threads ? g_threads : (cores >= kMinCores ? std::min(cores, kMaxThreads) : 1);
    b.bandBytes = g_bandBytes ? g_bandBytes : kBandBytes;
    (void)form;
    return b;
}

WriteResult WriteTiffBands(TIFF* tif, const CxImage& img, const TiffForm& form, const TiffBands& bands,
                           CSaveProgress* progress, WriteFailure& failure)
{
    const auto height = static_cast<std::uint32_t>(img.GetHeight());
    const std::size_t stripBytes = form.rowBytes * form.rowsPerStrip;
    const std::uint32_t bandRows = static_cast<std::uint32_t>(
        std::max<std::size_t>(1, (bands.bandBytes + stripBytes - 1) / stripBytes) * form.rowsPerStrip);
    const std::uint32_t bandCount = (height + bandRows - 1) / bandRows;
    const unsigned workers = std::min<unsigned>(bands.threads, bandCount);
    // Bands compressed ahead of the file: enough to keep every worker busy, few enough for memory.
    const std::uint32_t window = 2 * workers;

    std::vector<Band> done(bandCount);
    std::mutex mutex;
    std::condition_variable wake;
    std::uint32_t next = 0, written = 0;
    bool stop = false;

    auto compress = [&](std::uint32_t b, Band& band) {
        try {
            CompressBand(img, form, b * bandRows, std::min(bandRows, height - b * bandRows), band);
        } catch (const std::bad_alloc&) {
            band = Band();
            band.ok = false;
            band.failure = {ENOMEM, "out of memory"};
        }
        band.done = true;
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) {
        try {
            threads.emplace_back([&] {
                std::unique_lock<std::mutex> lock(mutex);
                for (;;) {
                    wake.wait(lock, [&] { return stop || next >= bandCount || next < written + window; });
                    if (stop || next >= bandCount)
                        return;
                    const std::uint32_t b = next++;
                    lock.unlock();
                    Band band;
                    compress(b, band);
                    lock.lock();
                    done[b] = std::move(band);
                    wake.notify_all();
                }
            });
        } catch (const std::system_error&) {
            break; // the system would not start another thread: the ones there are do the work
        }
    }

    WriteResult result = WriteResult::Ok;
    std::uint32_t strip = 0;
    for (std::uint32_t b = 0; b < bandCount && result == WriteResult::Ok; ++b) {
        Band band;
        if (threads.empty()) {
            compress(b, band); // not even one worker: this thread compresses
        } else {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return done[b].done; });
            band = std::move(done[b]);
        }
        if (!band.ok) {
            failure = band.failure;
            result = WriteResult::Failed;
            break;
        }
        // The file's own handle compresses nothing, so it learns the JPEG tables from a band's.
        if (!band.jpegTables.empty())
            TIFFSetField(tif, TIFFTAG_JPEGTABLES, static_cast<std::uint32_t>(band.jpegTables.size()),
                         band.jpegTables.data());
        std::size_t at = 0;
        for (const std::size_t size : band.sizes) {
            if (TIFFWriteRawStrip(tif, strip++, band.data.data() + at, static_cast<tmsize_t>(size)) < 0) {
                result = WriteResult::Failed;
                break;
            }
            at += size;
        }
        const std::uint32_t end = std::min(height, (b + 1) * bandRows);
        for (std::uint32_t r = b * bandRows; result == WriteResult::Ok && progress && r < end; ++r)
            if (!progress->OnRows(std::int64_t(r) + 1, height))
                result = WriteResult::Cancelled;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            written = b + 1;
            wake.notify_all();
        }
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        wake.notify_all();
    }
    for (std::thread& t : threads)
        t.join();
    return result;
}
