#include "capture/mosaicbuilder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "capture/geometry.h"
#include "capture/mosaicmemory.h"
#include "capture/recoverystore.h"

namespace {

constexpr RGBQUAD kBlack = {0, 0, 0, 0};

bool MakeImage(CxImage& image, const CScreenBitmap* pBitmap)
{
    if (!pBitmap)
        return false;
    return image.CreateFromBitmap(pBitmap->GetBits(), pBitmap->GetWidth(), pBitmap->GetHeight(), pBitmap->GetStride(),
                                  32, true);
}

// The kept part of a tile along one axis, and where it lands in the mosaic.
struct Span {
    std::int64_t begin; // first kept column (row), inclusive
    std::int64_t end;   // exclusive
    std::int64_t dst;   // mosaic column (row from the top) of the first kept one
};

// pos: the tile's grid position; size: its width (height) as grabbed; total: the map total;
// margin and lastStep: the region's.
Span KeptSpan(std::int64_t pos, std::int64_t size, std::int64_t total, std::int64_t margin, std::int64_t lastStep)
{
    if (pos == 0) {
        // First column: the map's own edge, nothing shared on that side. When the tile also
        // reaches the far edge (a map no wider than the region) it has no neighbour at all and
        // keeps everything; dropping a margin there would lose the map's last columns for good.
        const bool alsoFarEdge = total - pos <= size;
        return Span{0, alsoFarEdge ? size : size - margin, 0};
    }
    if (total - pos == size) { // flush with the map's far edge, after a short last step
        const std::int64_t begin = lastStep != 0 ? size - lastStep - margin : margin;
        return Span{begin, size, pos + begin};
    }
    return Span{margin, size - margin, pos + margin};
}

// A depth the image does not know (a settings file may hold any number) fails the conversion
// and leaves the image at the grab's 24 bits, tiles and mosaic alike.
void ConvertTo(CxImage& image, std::uint32_t nbit)
{
    if (image.GetBpp() < nbit)
        image.IncreaseBpp(nbit);
    else if (image.GetBpp() > nbit)
        image.DecreaseBpp(nbit, true, nullptr, 0);
}

// Reduces the tile to the mosaic's depth and copies its kept part in; the size of that part.
bool PasteInto(CxImage& mosaic, const CScreenBitmap& bitmap, std::uint32_t nbit, Span cols, Span rows,
               std::int64_t& width, std::int64_t& height)
{
    CxImage tile;
    if (!MakeImage(tile, &bitmap))
        return false;
    ConvertTo(tile, nbit);
    // A failed crop (nothing left to keep, on a tile clipped at the screen's edge) leaves the tile
    // whole; it is pasted all the same, as the image operations' failures are not acted on.
    tile.Crop(cols.begin, rows.begin, cols.end, rows.end);
    // Pure black tile pixels are not copied; whatever falls outside the mosaic is dropped.
    mosaic.MixFrom(tile, cols.dst, mosaic.GetHeight() - tile.GetHeight() - rows.dst);
    width = tile.GetWidth();
    height = tile.GetHeight();
    return true;
}

std::atomic<std::size_t> g_keepInBackgroundFrom{std::size_t(64) << 20};
std::mutex g_hookMutex;
std::function<void()> g_keepCopiedHook;

// Writes bytes [at, at + n) of the pixels to the file at the same offsets; with bSkipBlack, pages
// of zeros stay unwritten (the reserved file reads zeros there).
bool WritePixels(int fd, const std::uint8_t* pixels, std::size_t at, std::size_t n, bool bSkipBlack)
{
    constexpr std::size_t kPage = 4096;
    const std::size_t end = at + n;
    while (at < end) {
        std::size_t len = std::min(kPage - at % kPage, end - at);
        const std::uint8_t* src = pixels + at;
        if (bSkipBlack && src[0] == 0 && std::memcmp(src, src + 1, len - 1) == 0) {
            at += len;
            continue;
        }
        const ssize_t w = pwrite(fd, src, len, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        at += static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace

void CMosaicBuilder::SetKeepInBackgroundFrom(std::size_t bytes)
{
    g_keepInBackgroundFrom = bytes;
}

void CMosaicBuilder::SetKeepCopiedHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_keepCopiedHook = std::move(hook);
}

CMosaicBuilder::~CMosaicBuilder()
{
    // A paste under way writes into the mosaic and its levels, which go before the paste thread;
    // a copy under way reads the mosaic.
    m_paster.Wait();
    DropKeep();
}

const CxImage& CMosaicBuilder::GetImage() const
{
    m_paster.Wait();
    return m_image;
}

const CMosaicLevels& CMosaicBuilder::GetLevels() const
{
    m_paster.Wait();
    return m_levels;
}

bool CMosaicBuilder::TakeFailure()
{
    const bool failed = m_paster.TakeFailure();
    return failed || std::exchange(m_bPasteFailed, false);
}

void CMosaicBuilder::Paste(const CScreenBitmap* pBitmap, const TilePlace& place, const MosaicFormat& format)
{
    const auto job = PlanPaste(pBitmap, place, format);
    try {
        m_bPasteFailed = job && !job();
    } catch (const std::bad_alloc&) {
        m_bPasteFailed = true;
    }
}

void CMosaicBuilder::PasteInBackground(std::shared_ptr<const CScreenBitmap> pBitmap, const TilePlace& place,
                                       const MosaicFormat& format)
{
    if (auto job = PlanPaste(pBitmap.get(), place, format))
        m_paster.Run([job = std::move(job), keep = std::move(pBitmap)] { return job(); });
}

std::function<bool()> CMosaicBuilder::PlanPaste(const CScreenBitmap* pBitmap, const TilePlace& place,
                                                const MosaicFormat& format)
{
    const std::int64_t W = place.mapWidth, H = place.mapHeight;
    const std::int64_t x = place.x, y = place.y;

    if (!m_image.IsValid()) {
        // No prepared mosaic: the tile makes one, with the depth and palette tiles have. Given
        // the map's size it becomes a black canvas and the tile goes where the grid puts it,
        // like any other; without a usable size the tile alone is the mosaic.
        if (!MakeImage(m_image, pBitmap))
            return {};
        ConvertTo(m_image, format.bpp);
        if (W <= 0 || H <= 0 || !m_image.Expand(W, H, kBlack))
            return {};
        m_image.Clear(0);
        AdviseMosaicMemory(m_image);
        m_levels.Allocate(m_image, format.fitWidth, format.fitHeight);
    }
    if (!pBitmap)
        return {};

    const std::int64_t rw = place.regionWidth, rh = place.regionHeight;
    const std::int64_t tw = pBitmap->GetWidth(), th = pBitmap->GetHeight();
    Span cols = KeptSpan(x, tw, W, capture_geometry::Margin(rw), capture_geometry::LastStep(rw, W));
    Span rows = KeptSpan(y, th, H, capture_geometry::Margin(rh), capture_geometry::LastStep(rh, H));
    if (place.whole) {
        // Off the planned grid the margins' shares no longer meet: the whole tile goes in. Its
        // overlap has been checked to agree with the tile before.
        cols = Span{0, tw, x};
        rows = Span{0, th, y};
    }
    return [this, pBitmap, nbit = format.bpp, cols, rows, fitW = format.fitWidth, fitH = format.fitHeight] {
        std::int64_t w = 0, h = 0;
        {
            std::lock_guard<std::mutex> lock(m_pixelsMutex);
            if (!PasteInto(m_image, *pBitmap, nbit, cols, rows, w, h))
                return false; // no memory for the tile
            if (m_keep.active) {
                // Rows are stored bottom-up: the tile's rows from the top are these bytes.
                const std::int64_t rowsUp = m_image.GetHeight(),
                                   stride = static_cast<std::int64_t>(m_image.GetEffWidth());
                const std::int64_t lo = std::clamp<std::int64_t>(rowsUp - rows.dst - h, 0, rowsUp) * stride;
                const std::int64_t hi = std::clamp<std::int64_t>(rowsUp - rows.dst, 0, rowsUp) * stride;
                if (hi > lo) {
                    const bool none = m_keep.dirtyEnd == m_keep.dirtyBegin;
                    m_keep.dirtyBegin = none ? std::size_t(lo) : std::min(m_keep.dirtyBegin, std::size_t(lo));
                    m_keep.dirtyEnd = none ? std::size_t(hi) : std::max(m_keep.dirtyEnd, std::size_t(hi));
                }
            }
        }
        if (!m_levels.Matches(m_image))
            Follow(fitW, fitH);
        else
            m_levels.Update(m_image, cols.dst, rows.dst, cols.dst + w, rows.dst + h);
        return true;
    };
}

void CMosaicBuilder::Follow(std::int64_t fitWidth, std::int64_t fitHeight)
{
    if (m_levels.Matches(m_image))
        return;
    if (!m_levels.Build(m_image, fitWidth, fitHeight))
        m_levels.Reset();
}

MosaicState CMosaicBuilder::Prepare(std::int64_t W, std::int64_t H,
                                    const std::function<std::unique_ptr<CScreenBitmap>()>& seed,
                                    const MosaicFormat& format)
{
    DropKeep();
    if (!m_image.IsValid()) {
        // Start from one grabbed pixel, converted as a tile will be, so the mosaic has the depth
        // and palette of the tiles that will be pasted into it.
        std::unique_ptr<CScreenBitmap> pixel = seed();
        if (MakeImage(m_image, pixel.get()))
            ConvertTo(m_image, format.bpp);
    }

    // Bring an older mosaic to exactly the map's size, its pixels centred: cut what lies beyond
    // the map where it is larger, then add black where it is smaller. A mosaic of exactly that
    // size stays as it is (resizing it would only copy it). A larger mosaic must not stay: the
    // saved file would be larger than the map, and one that is larger one way and smaller the
    // other could hold the map neither way.
    if (m_image.IsValid() && W > 0 && H > 0) {
        const std::int64_t w = m_image.GetWidth(), h = m_image.GetHeight();
        if (w > W || h > H) {
            const std::int64_t keptW = std::min(w, W), keptH = std::min(h, H);
            const std::int64_t left = (w - keptW) / 2, top = (h - keptH) / 2;
            m_image.Crop(left, top, left + keptW, top + keptH);
        }
        const std::int64_t keptW = m_image.GetWidth(), keptH = m_image.GetHeight();
        if ((keptW < W || keptH < H) && m_image.Expand(W, H, kBlack)) {
            AdviseMosaicMemory(m_image);
            // The grown mosaic is black but for the old pixels, centred: only they need reading.
            if (m_levels.Allocate(m_image, format.fitWidth, format.fitHeight)) {
                const std::int64_t left = (W - keptW) / 2, top = (H - keptH) / 2;
                m_levels.Update(m_image, left, top, left + keptW, top + keptH);
            }
        }
    }
    if (m_image.IsValid())
        Follow(format.fitWidth, format.fitHeight); // a mosaic cut down, or kept as it was

    if (W < 0 || H < 0 || !m_image.IsValid())
        return MosaicState::Unusable;
    if (m_image.GetWidth() == W && m_image.GetHeight() == H)
        return MosaicState::Ready;
    return MosaicState::OutOfMemory; // it could be made, but the memory was not there
}

void CMosaicBuilder::Clear()
{
    m_paster.Wait();
    DropKeep();
    // Black is index 0 in every standard palette, so zero bytes are black at every depth. The
    // mosaic keeps its size, so the next capture of the same map needs no new memory.
    m_image.Clear(0);
    m_levels.Clear();
}

void CMosaicBuilder::Free()
{
    m_paster.Wait();
    DropKeep();
    m_image.Destroy();
    m_levels.Reset();
}

void CMosaicBuilder::Adopt(CxImage image)
{
    m_paster.Wait();
    DropKeep();
    m_image = std::move(image);
    m_levels.Reset();
}

void CMosaicBuilder::PrepareSave(std::uint32_t imagetype)
{
    m_paster.Wait();
    DropKeep();
    m_image.PrepareSave(imagetype);
}

bool CMosaicBuilder::KeepIn(CRecoveryStore& store)
{
    // The record may only count a tile once its paste is in the mosaic, and the mosaic moves into
    // the folder only while no paste writes it.
    m_paster.Wait();
    if (m_pKeepStore && m_pKeepStore != &store)
        DropKeep();
    if (m_pKeepStore) {
        bool done = false;
        {
            std::lock_guard<std::mutex> lock(m_pixelsMutex);
            done = m_keep.done;
        }
        return done && FinishKeep();
    }
    if (!m_image.IsValid())
        return false;
    if (store.IsKept(m_image))
        return true;
    if (m_image.GetSize() >= g_keepInBackgroundFrom) {
        StartKeep(store);
        return false;
    }
    const bool levels = m_levels.Matches(m_image);
    if (!store.Keep(m_image))
        return false;
    if (levels)
        m_levels.Moved(m_image);
    return true;
}

void CMosaicBuilder::StartKeep(CRecoveryStore& store)
{
    {
        std::lock_guard<std::mutex> lock(m_pixelsMutex);
        m_keep = KeepCopy();
        m_keep.active = true;
    }
    m_pKeepStore = &store;
    const std::uint8_t* pixels = m_image.GetBits(0);
    const std::size_t size = m_image.GetSize();
    m_keeper.Run([this, &store, pixels, size] {
        const int fd = store.BeginKeep(size);
        bool ok = fd >= 0;
        // Pieces small enough that a paste waits for one only briefly.
        constexpr std::size_t kPiece = std::size_t(8) << 20;
        for (std::size_t at = 0; ok && at < size; at += kPiece) {
            std::lock_guard<std::mutex> lock(m_pixelsMutex);
            if (m_keep.cancel)
                break;
            ok = WritePixels(fd, pixels, at, std::min(kPiece, size - at), true);
        }
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(g_hookMutex);
            hook = g_keepCopiedHook;
        }
        if (ok && hook)
            hook();
        std::lock_guard<std::mutex> lock(m_pixelsMutex);
        m_keep.fd = fd;
        m_keep.failed = !ok;
        m_keep.done = true;
        return ok;
    });
}

bool CMosaicBuilder::FinishKeep()
{
    m_keeper.Wait();
    m_paster.Wait();
    KeepCopy keep;
    {
        std::lock_guard<std::mutex> lock(m_pixelsMutex);
        keep = m_keep;
        m_keep = KeepCopy();
    }
    CRecoveryStore* pStore = std::exchange(m_pKeepStore, nullptr);
    m_keeper.TakeFailure();
    // What was pasted since the copy began may have gone into pieces copied before it.
    const bool ok = !keep.failed && !keep.cancel && keep.fd >= 0 &&
                    (keep.dirtyEnd <= keep.dirtyBegin ||
                     WritePixels(keep.fd, m_image.GetBits(0), keep.dirtyBegin, keep.dirtyEnd - keep.dirtyBegin, false));
    if (!ok) {
        pStore->DropKeep(keep.fd);
        return false;
    }
    const bool levels = m_levels.Matches(m_image);
    if (!pStore->FinishKeep(m_image, keep.fd))
        return false;
    if (levels)
        m_levels.Moved(m_image);
    return true;
}

void CMosaicBuilder::DropKeep()
{
    if (!m_pKeepStore)
        return;
    {
        std::lock_guard<std::mutex> lock(m_pixelsMutex);
        m_keep.cancel = true;
    }
    m_keeper.Wait();
    m_keeper.TakeFailure();
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(m_pixelsMutex);
        fd = m_keep.fd;
        m_keep = KeepCopy();
    }
    std::exchange(m_pKeepStore, nullptr)->DropKeep(fd);
}

bool CMosaicBuilder::RestoreFrom(CRecoveryStore& store, const RecoveryState& state, const MosaicFormat& format)
{
    m_paster.Wait();
    DropKeep();
    if (!store.Restore(state, m_image))
        return false;
    m_levels.Reset();
    Follow(format.fitWidth, format.fitHeight);
    return true;
}
