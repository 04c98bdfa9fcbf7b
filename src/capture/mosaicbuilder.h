// CMosaicBuilder: the mosaic, one image of the map's total size into which every grabbed tile is
// pasted without the margins it shares with its neighbours, and its reduced levels for drawing it
// at any zoom, kept up to date by every paste. A paste may run on a thread of its own (one at a
// time), so the automatic capture drags on while the tile goes in; everything that reads or
// changes the mosaic waits for it first.
//
// The mosaic is stored bottom-up, as every image is (its row 0 is the picture's bottom row); the
// builder is given top-down positions and converts where it hands coordinates to the image.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "capture/backgroundjob.h"
#include "imaging/mosaiclevels.h"
#include "imaging/ximage.h"
#include "platform/screen.h"

class CRecoveryStore;
struct RecoveryState;

// What PrepareMosaic made of the mosaic, beyond its yes/no result.
enum class MosaicState {
    Ready,       // the mosaic covers the whole map
    NoMapSize,   // a map total is 0: nothing was prepared (the result is false)
    OutOfMemory, // no memory for a mosaic of the map's size: tiles would be lost
    Unusable,    // the mosaic cannot hold the map for another reason: a negative map total or no
                 // pixel from the screen to start it from
};

// Where a tile goes: its grid position, the map's totals and the region's size. Off the planned
// grid (whole) the margins' shares no longer meet, and the whole tile goes in.
struct TilePlace {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t mapWidth = 0;
    std::int64_t mapHeight = 0;
    std::int64_t regionWidth = 0;
    std::int64_t regionHeight = 0;
    bool whole = false;
};

// The size the coarsest level must fit (the screen's), and the depth tiles are pasted at.
struct MosaicFormat {
    std::uint32_t bpp = 8;
    std::int64_t fitWidth = 1920;
    std::int64_t fitHeight = 1080;
};

class CMosaicBuilder {
public:
    CMosaicBuilder() = default;
    ~CMosaicBuilder();
    CMosaicBuilder(const CMosaicBuilder&) = delete;
    CMosaicBuilder& operator=(const CMosaicBuilder&) = delete;

    // The mosaic with every tile pasted so far, and its levels (they do not belong to it, Matches
    // is false, when their memory could not be had); both wait for a paste under way.
    const CxImage& GetImage() const;
    const CMosaicLevels& GetLevels() const;
    void Wait() const { m_paster.Wait(); }

    // Pastes a tile. Without a mosaic the tile makes one: a black canvas of the map's size (the
    // tile alone where the map has no usable size). False is kept for TakeFailure: no memory for
    // the tile.
    void Paste(const CScreenBitmap* pBitmap, const TilePlace& place, const MosaicFormat& format);
    // The same on the paste's thread.
    void PasteInBackground(std::shared_ptr<const CScreenBitmap> pBitmap, const TilePlace& place,
                           const MosaicFormat& format);
    // Waits for a paste under way; true once when a paste has failed since the last call.
    bool TakeFailure();

    // A black canvas of exactly width x height (both non-zero) at the format's depth, started from
    // the seed's pixel where there is no mosaic yet; an existing mosaic keeps its depth and its
    // content, centred, as far as it fits.
    MosaicState Prepare(std::int64_t width, std::int64_t height,
                        const std::function<std::unique_ptr<CScreenBitmap>()>& seed, const MosaicFormat& format);
    // Every byte 0 (black at every depth), keeping size and depth; its levels too.
    void Clear();
    // No mosaic, no levels.
    void Free();
    // A mosaic made elsewhere, as it is: its levels are made when it is next prepared.
    void Adopt(CxImage image);

    // Saving: PrepareSave on the caller's thread after any paste, then Save (on another thread
    // where the caller likes); a failed Save leaves the reason in the image's last error.
    void PrepareSave(std::uint32_t imagetype);
    bool Save(const std::string& path, std::uint32_t imagetype, CSaveProgress* pProgress, TiffRgb tiffRgb)
    {
        return m_image.Save(path.c_str(), imagetype, pProgress, tiffRgb);
    }

    // Moves the pixels into the store's file unless they are there already; false when there is
    // no mosaic or the store cannot keep it.
    bool KeepIn(CRecoveryStore& store);
    // The mosaic a store kept, as its record describes it, with levels computed anew.
    bool RestoreFrom(CRecoveryStore& store, const RecoveryState& state, const MosaicFormat& format);

private:
    std::function<bool()> PlanPaste(const CScreenBitmap* pBitmap, const TilePlace& place, const MosaicFormat& format);
    void Follow(std::int64_t fitWidth, std::int64_t fitHeight);

    CxImage m_image;
    CMosaicLevels m_levels;
    mutable CBackgroundJob m_paster;
    bool m_bPasteFailed = false; // the last paste on this thread failed, not yet taken
};
