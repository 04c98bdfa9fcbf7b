// Screen grabs, tiles and the mosaic: grabbing the capture region, pasting a tile at its grid
// position without the margins it shares with its neighbours, and preparing the mosaic before a
// capture.
//
// The mosaic is stored bottom-up, as every image is (its row 0 is the picture's bottom row); the
// document reasons top-down and converts where it hands coordinates to the image.
#include <algorithm>
#include <new>
#include <utility>

#include "capture/geometry.h"
#include "capture/mosaicmemory.h"
#include "capture/tilmakdoc.h"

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

} // namespace

namespace {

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

} // namespace

std::uint32_t CTilmakDoc::GetSettingsBpp() const
{
    return static_cast<std::uint32_t>(m_settings.BPP);
}

void CTilmakDoc::ConvertToSettingsBpp(CxImage& image) const
{
    ConvertTo(image, GetSettingsBpp());
}

std::unique_ptr<CScreenBitmap> CTilmakDoc::GrabScreen(const CRect& rc) const
{
    if (rc.IsRectEmpty() || !m_platform.pScreen)
        return nullptr;
    const CRect clip = ClipGrabRect(rc, m_platform.pScreen->GetScreenSize());
    if (clip.IsRectEmpty())
        return nullptr;
    return m_platform.pScreen->Grab(clip);
}

const CxImage& CTilmakDoc::GetImage() const
{
    m_paster.Wait();
    return m_image;
}

const CMosaicLevels& CTilmakDoc::GetLevels() const
{
    m_paster.Wait();
    return m_levels;
}

void CTilmakDoc::FinishPaste()
{
    const bool failed = m_paster.TakeFailure();
    if (failed || std::exchange(m_bPasteFailed, false)) {
        m_report.MarkLastFailed();
        LoseTile();
    }
}

void CTilmakDoc::LoseTile()
{
    const bool wasRunning = IsAutoCapturing();
    m_nAutoState = AutoCaptureState::Stopped; // every further tile would want the same memory
    m_bTileLost = true;
    if (wasRunning)
        Notify(CaptureEvent::AutoStopped);
    if (onTileLost)
        onTileLost();
}

void CTilmakDoc::PasteTile(const CScreenBitmap* pBitmap)
{
    FinishPaste();
    const auto job = PlanPaste(pBitmap);
    try {
        m_bPasteFailed = job && !job();
    } catch (const std::bad_alloc&) {
        m_bPasteFailed = true;
    }
}

void CTilmakDoc::PasteTileInBackground(std::shared_ptr<const CScreenBitmap> pBitmap)
{
    FinishPaste();
    if (auto job = PlanPaste(pBitmap.get()))
        m_paster.Run([job = std::move(job), keep = std::move(pBitmap)] { return job(); });
}

std::function<bool()> CTilmakDoc::PlanPaste(const CScreenBitmap* pBitmap)
{
    SetModifiedFlag(true);

    const std::int64_t W = m_nMapWidth, H = m_nMapHeight;
    const std::int64_t x = m_nPosX, y = m_nPosY;

    if (!m_image.IsValid()) {
        // No prepared mosaic: the tile makes one, with the depth and palette tiles have. Given
        // the map's size it becomes a black canvas and the tile goes where the grid puts it,
        // like any other; without a usable size the tile alone is the mosaic.
        if (!MakeImage(m_image, pBitmap))
            return {};
        ConvertToSettingsBpp(m_image);
        if (W <= 0 || H <= 0 || !m_image.Expand(W, H, kBlack))
            return {};
        m_image.Clear(0);
        AdviseMosaicMemory(m_image);
        std::int64_t fitW = 0, fitH = 0;
        LevelFit(fitW, fitH);
        m_levels.Allocate(m_image, fitW, fitH);
    }
    if (!pBitmap)
        return {};

    const std::int64_t rw = m_rcRegion.Width(), rh = m_rcRegion.Height();
    const std::int64_t tw = pBitmap->GetWidth(), th = pBitmap->GetHeight();
    Span cols = KeptSpan(x, tw, W, capture_geometry::Margin(rw), capture_geometry::LastStep(rw, W));
    Span rows = KeptSpan(y, th, H, capture_geometry::Margin(rh), capture_geometry::LastStep(rh, H));
    if (m_check.offGrid) {
        // Off the planned grid the margins' shares no longer meet: the whole tile goes in. Its
        // overlap has been checked to agree with the tile before.
        cols = Span{0, tw, x};
        rows = Span{0, th, y};
    }
    std::int64_t fitW = 0, fitH = 0;
    LevelFit(fitW, fitH);
    return [this, pBitmap, nbit = GetSettingsBpp(), cols, rows, fitW, fitH] {
        std::int64_t w = 0, h = 0;
        if (!PasteInto(m_image, *pBitmap, nbit, cols, rows, w, h))
            return false; // no memory for the tile
        if (!m_levels.Matches(m_image))
            FollowMosaicWithin(fitW, fitH);
        else
            m_levels.Update(m_image, cols.dst, rows.dst, cols.dst + w, rows.dst + h);
        return true;
    };
}

void CTilmakDoc::KeepForRecovery()
{
    if (!m_recovery.IsOn() || m_nMode != CaptureMode::Capturing)
        return;
    // The record may only count a tile once its paste is in the mosaic, and the mosaic moves
    // into the folder only while no paste writes it.
    m_paster.Wait();
    if (!m_image.IsValid())
        return;
    if (!m_recovery.IsKept(m_image)) {
        const bool levels = m_levels.Matches(m_image);
        if (!m_recovery.Keep(m_image))
            return;
        if (levels)
            m_levels.Moved(m_image);
    }
    RecoveryState s;
    s.width = m_image.GetWidth();
    s.height = m_image.GetHeight();
    s.bpp = m_image.GetBpp();
    if (const RGBQUAD* pal = m_image.GetPalette())
        s.palette.assign(pal, pal + m_image.GetNumColors());
    s.mapWidth = m_nMapWidth;
    s.mapHeight = m_nMapHeight;
    s.region = m_rcRegion;
    s.posX = m_nPosX;
    s.posY = m_nPosY;
    s.direction = m_nDirection;
    s.pendingDir = m_nPendingDir;
    s.tiles = static_cast<int>(m_report.GetTiles().size());
    m_recovery.Record(s);
}

bool CTilmakDoc::RecoverCapture()
{
    m_paster.Wait();
    RecoveryState s;
    if (!m_recovery.Find(s) || !m_recovery.Restore(s, m_image))
        return false;
    m_nMapWidth = s.mapWidth;
    m_nMapHeight = s.mapHeight;
    m_rcRegion = s.region;
    m_nPosX = s.posX;
    m_nPosY = s.posY;
    m_nDirection = s.direction;
    m_nPendingDir = s.pendingDir;
    m_bResume = true;
    m_rcResume = m_rcRegion;
    m_nResumeWidth = m_nMapWidth;
    m_nResumeHeight = m_nMapHeight;
    m_levels.Reset();
    FollowMosaic();
    SetModifiedFlag(true);
    // Another picture than the one shown: a repaint, not only new scroll sizes.
    UpdateAllViews(nullptr, kHintZoomChanged);
    return true;
}

void CTilmakDoc::LevelFit(std::int64_t& width, std::int64_t& height) const
{
    width = 1920;
    height = 1080;
    if (m_platform.pScreen) {
        const ScreenSize screen = m_platform.pScreen->GetScreenSize();
        if (screen.cx > 0 && screen.cy > 0) {
            width = screen.cx;
            height = screen.cy;
        }
    }
}

void CTilmakDoc::FollowMosaic()
{
    std::int64_t fitW = 0, fitH = 0;
    LevelFit(fitW, fitH);
    FollowMosaicWithin(fitW, fitH);
}

void CTilmakDoc::FollowMosaicWithin(std::int64_t fitW, std::int64_t fitH)
{
    if (m_levels.Matches(m_image))
        return;
    if (!m_levels.Build(m_image, fitW, fitH))
        m_levels.Reset();
}

int CTilmakDoc::PrepareMosaic(MosaicState* pState)
{
    FinishPaste();
    ResetCheck();
    const std::int64_t W = m_nMapWidth, H = m_nMapHeight;
    if (W == 0 || H == 0) {
        if (pState)
            *pState = MosaicState::NoMapSize;
        return 0;
    }

    if (!m_image.IsValid()) {
        // Start from one grabbed pixel, converted as a tile will be, so the mosaic has the depth
        // and palette of the tiles that will be pasted into it.
        std::unique_ptr<CScreenBitmap> seed = GrabScreen(CRect(0, 0, 1, 1));
        if (MakeImage(m_image, seed.get()))
            ConvertToSettingsBpp(m_image);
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
            std::int64_t fitW = 0, fitH = 0;
            LevelFit(fitW, fitH);
            if (m_levels.Allocate(m_image, fitW, fitH)) {
                const std::int64_t left = (W - keptW) / 2, top = (H - keptH) / 2;
                m_levels.Update(m_image, left, top, left + keptW, top + keptH);
            }
        }
    }
    if (m_image.IsValid())
        FollowMosaic(); // a mosaic cut down, or kept as it was

    if (pState) {
        if (W < 0 || H < 0 || !m_image.IsValid())
            *pState = MosaicState::Unusable;
        else if (m_image.GetWidth() == W && m_image.GetHeight() == H)
            *pState = MosaicState::Ready;
        else
            *pState = MosaicState::OutOfMemory; // it could be made, but the memory was not there
    }
    return 1;
}
