// A mosaic larger than the memory the program may have: a child process whose data limit
// (RLIMIT_DATA) is below the mosaic's size does a whole automatic capture, which must come out
// the map pixel for pixel from a scratch file, and leave no file behind.
//
// RLIMIT_DATA counts the private writable memory a process maps (heap and anonymous mappings),
// not shared mappings of files: the limit a machine with too little memory for the mosaic puts
// on anonymous memory, while the file's pages are the kernel's to write out. RLIMIT_AS would
// count the file's mapping as well and refuse it too, which is not what memory pressure does.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "imaging/pixelmemory.h"
#include "sanitizer.h"
#include "simcapturerig.h"

namespace {

// The child's verdicts, as exit codes.
enum ChildResult : int {
    Exact = 0,
    NotReady = 10,
    NotComplete,
    NotInAFile,
    PixelsDiffer,
    AnonymousAllowed,
    OutOfMemory,
    TileNotLost,
    StillRunning,
    MosaicChanged,
    Dragged,
    NotContinued,
};

std::size_t VmDataBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmData:") {
            std::size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0;
}

int CountEntries(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return -1;
    int n = 0;
    while (const dirent* e = readdir(dir))
        n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(dir);
    return n;
}

// Runs in the child: the capture of a W x H map under a data limit of two thirds of the mosaic's
// bytes above what the process already uses: room for the reduced levels (a third) and the
// tiles, not for the mosaic.
int CaptureUnderLimit(int W, int H, int bpp, const std::string& scratch)
{
    SetPixelScratchFolder(scratch);
    CaptureRig rig(std::make_unique<CPatternMapPicture>(W, H, MapColours(std::uint32_t(bpp)), 11),
                   CRect(40, 30, 1240, 930), bpp);
    CTilmakDoc& doc = rig.doc;
    const std::size_t stride = std::size_t((std::int64_t(W) * bpp + 31) / 32 * 4);
    const std::size_t limit = VmDataBytes() + stride * std::size_t(H) / 3 * 2;
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_DATA, &rl) != 0)
        return NotReady;
    // The limit holds: an anonymous mosaic of that size is refused.
    {
        PixelBlock probe;
        SetPixelScratchFolder(std::string());
        const bool anonymous = AllocatePixels(stride * std::size_t(H), probe);
        FreePixels(probe);
        SetPixelScratchFolder(scratch);
        if (anonymous)
            return AnonymousAllowed;
    }

    doc.SetMapTotal(MapAxis::Width, W);
    doc.SetMapTotal(MapAxis::Height, H);
    if (rig.OpenStartPage() != MosaicState::Ready)
        return NotReady;
    if (doc.GetImage().GetBacking() != PixelBacking::File)
        return NotInAFile;
    rig.AutoCapture();
    if (!doc.IsCaptureComplete())
        return NotComplete;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(W));
    for (int y = 0; y < H; ++y) {
        rig.picture->ReadRow(0, y, W, row.data());
        for (int x = 0; x < W; ++x)
            if (MosaicPixel(doc.GetImage(), x, y) != row[std::size_t(x)])
                return PixelsDiffer;
    }
    return Exact;
}

TEST(LargeMosaic, ACaptureUnderAMemoryLimitBelowTheMosaicComesOutExactFromAScratchFile)
{
    TILMAK_SKIP_MEMORY_LIMIT_UNDER_SANITIZER();
    struct Case {
        int W, H, bpp;
    };
    // 108 MB at 8 and at 24 bits: far above the heap's share, and refused by the limit.
    const Case cases[] = {{12000, 9000, 8}, {6000, 6000, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H << " at " << c.bpp << " bits");
        char folder[] = "/tmp/tilmak-scratch-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string scratch = std::string(folder) + "/cache/tilmak"; // made when needed
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int result = OutOfMemory;
            try {
                result = CaptureUnderLimit(c.W, c.H, c.bpp, scratch);
            } catch (const std::bad_alloc&) {
            }
            _exit(result);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), Exact);
        // The scratch file had no name: nothing stays behind.
        EXPECT_EQ(CountEntries(scratch), 0);
        rmdir(scratch.c_str());
        rmdir((std::string(folder) + "/cache").c_str());
        rmdir(folder);
    }
}

// Runs in the child: two tiles by hand, then the next step (by hand, or the automatic capture's
// first) under a data limit that leaves 64 KiB: its grab or the tile made from it finds no memory.
// The step must come back, the capture stop and the window hear of it, and the mosaic stay as it
// was. By hand the map also stays where it was, and with the limit lifted the capture goes on
// from that tile; the automatic capture learns of a tile lost on the paste's thread only at its
// next step, after the drag.
int LoseATileUnderLimit(bool automatic)
{
    constexpr int W = 4000, H = 3000;
    CaptureRig rig(std::make_unique<CPatternMapPicture>(W, H, MapColours(8), 11), CRect(40, 30, 840, 630), 8);
    CTilmakDoc& doc = rig.doc;
    doc.SetMapTotal(MapAxis::Width, W);
    doc.SetMapTotal(MapAxis::Height, H);
    if (rig.OpenStartPage() != MosaicState::Ready)
        return NotReady;
    int lost = 0;
    doc.onTileLost = [&lost] { ++lost; };
    rig.desktop->SetOffset(0, 0);
    rig.Hotkey(STEP);
    rig.Hotkey(STEP);
    const CxImage before = doc.GetImage();
    const int x = doc.GetPosX(), mapX = rig.desktop->GetOffsetX();

    const rlimit tight{VmDataBytes() + (64 << 10), RLIM_INFINITY}, loose{RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_DATA, &tight) != 0)
        return NotReady;
    rig.Hotkey(automatic ? AUTOSTART : STEP);
    rig.timer.RunUntilIdle(100);
    setrlimit(RLIMIT_DATA, &loose);

    if (lost != 1)
        return TileNotLost;
    if (doc.GetAutoState() != AutoCaptureState::Stopped)
        return StillRunning;
    if (before.GetSize() != doc.GetImage().GetSize() ||
        std::memcmp(before.GetBits(0), doc.GetImage().GetBits(0), before.GetSize()) != 0)
        return MosaicChanged;
    if (automatic)
        return Exact;
    if (doc.GetPosX() != x || rig.desktop->GetOffsetX() != mapX)
        return Dragged;
    rig.Hotkey(AUTOSTART);
    rig.timer.RunUntilIdle(100000);
    if (!doc.IsCaptureComplete())
        return NotContinued;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(W));
    for (int y = 0; y < H; ++y) {
        rig.picture->ReadRow(0, y, W, row.data());
        for (int i = 0; i < W; ++i)
            if (MosaicPixel(doc.GetImage(), i, y) != row[std::size_t(i)])
                return PixelsDiffer;
    }
    return Exact;
}

// Out of memory for a tile ends neither the program nor the capture's mosaic.
TEST(LargeMosaic, ATileWithoutMemoryStopsTheCaptureAndKeepsTheMosaic)
{
    TILMAK_SKIP_MEMORY_LIMIT_UNDER_SANITIZER();
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "the automatic capture's first step" : "a step by hand");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int result = OutOfMemory;
            try {
                result = LoseATileUnderLimit(automatic);
            } catch (const std::bad_alloc&) {
            }
            _exit(result);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), Exact);
    }
}

} // namespace
