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
#include <mutex>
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
    // no mosaic or the store cannot keep it, or, for a mosaic of at least KeepInBackgroundFrom
    // bytes, while the copy runs: it runs on a thread of its own, the pastes going on meanwhile,
    // and the call after it has ended moves the mosaic onto the file.
    bool KeepIn(CRecoveryStore& store);
    // From how many bytes a mosaic is copied into the store off the caller's thread (the copy of a
    // large one took seconds, the window frozen); 0: always. A test can make the copy wait for it
    // once the mosaic is copied, before the pastes made meanwhile are.
    static void SetKeepInBackgroundFrom(std::size_t bytes);
    static void SetKeepCopiedHook(std::function<void()> hook);
    // Gives up a copy under way (its file goes); the owner calls it before the store goes.
    void DropKeep();
    // The mosaic a store kept, as its record describes it, with levels computed anew.
    bool RestoreFrom(CRecoveryStore& store, const RecoveryState& state, const MosaicFormat& format);

private:
    // A copy into the store's file on its way (guarded by m_pixelsMutex).
    struct KeepCopy {
        bool active = false;
        bool cancel = false; // the mosaic changes otherwise than by pastes: the copy is given up
        bool done = false;
        bool failed = false;
        int fd = -1;
        std::size_t dirtyBegin = 0; // the bytes pastes wrote since the copy began
        std::size_t dirtyEnd = 0;
    };

    // The background copy: started, taken in once it has ended, or given up.
    void StartKeep(CRecoveryStore& store);
    bool FinishKeep();
    std::function<bool()> PlanPaste(const CScreenBitmap* pBitmap, const TilePlace& place, const MosaicFormat& format);
    void Follow(std::int64_t fitWidth, std::int64_t fitHeight);

    CxImage m_image;
    CMosaicLevels m_levels;
    mutable CBackgroundJob m_paster;
    bool m_bPasteFailed = false; // the last paste on this thread failed, not yet taken

    // A paste writes the mosaic and the copy reads it under this lock, a piece at a time.
    std::mutex m_pixelsMutex;
    KeepCopy m_keep;
    CRecoveryStore* m_pKeepStore = nullptr; // where the copy under way goes; caller's thread only
    CBackgroundJob m_keeper;                // declared last: it ends first, before what it reads
};
