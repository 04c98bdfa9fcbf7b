// A capture taken back after a crash goes on only where the map really stands: whatever the pages
// before the start page did with the grid position, the capture continues from the record's, and
// its first grab is compared with the recovered mosaic before anything of it is pasted. And the
// first copy of a large mosaic into the recovery folder holds up neither the window nor the capture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/recoverystore.h"
#include "capture/resumecheck.h"
#include "simcapturerig.h"

namespace {

constexpr int kMapW = 4100, kMapH = 3100;
const CRect kWindow(60, 40, 860, 640);

// Colours no palette below 24 bits holds: every reduced tile is dithered from its own origin.
std::vector<RGBQUAD> OffPaletteColours()
{
    std::vector<RGBQUAD> out;
    for (int i = 0; i < 24; ++i)
        out.push_back(RGBQUAD{std::uint8_t(20 + (i * 53) % 200), std::uint8_t(30 + (i * 37) % 190),
                              std::uint8_t(25 + (i * 71) % 210), 0});
    return out;
}

std::unique_ptr<CaptureRig> MakeRig(int bpp, std::vector<RGBQUAD> colours)
{
    auto rig = std::make_unique<CaptureRig>(std::make_unique<CPatternMapPicture>(kMapW, kMapH, std::move(colours), 9),
                                            kWindow, bpp);
    rig->SetMapSize(kMapW, kMapH);
    return rig;
}

struct Folder {
    std::string path;
    Folder()
    {
        char name[] = "/tmp/tilmak-resume-XXXXXX";
        path = mkdtemp(name) ? std::string(name) : std::string();
    }
    ~Folder()
    {
        for (const char* f : {"/state/capture.lock", "/state/capture.state", "/state/capture.durable",
                              "/state/capture.pixels", "/state/capture.pixels.new"})
            std::remove((path + f).c_str());
        rmdir((path + "/state").c_str());
        rmdir(path.c_str());
    }
    std::string State() const { return path + "/state"; }
};

std::vector<std::uint8_t> Bytes(const CxImage& image)
{
    return std::vector<std::uint8_t>(image.GetBits(0), image.GetBits(0) + image.GetSize());
}

long long PixelsDiffering(const CxImage& a, const CxImage& b)
{
    long long wrong = 0;
    for (std::int64_t y = 0; y < a.GetHeight(); ++y)
        for (std::int64_t x = 0; x < a.GetWidth(); ++x)
            wrong += MosaicPixel(a, x, y) != MosaicPixel(b, x, y);
    return wrong;
}

// The region's grab with the map's top-left at (mapX, mapY) under the region's corner.
std::unique_ptr<CScreenBitmap> GrabAt(const IMapPicture& map, std::int64_t mapX, std::int64_t mapY, std::int64_t w,
                                      std::int64_t h)
{
    auto bitmap = CScreenBitmap::Allocate(w, h);
    for (std::int64_t y = 0; y < h; ++y)
        map.ReadRow(mapX, mapY + y, w, reinterpret_cast<std::uint32_t*>(bitmap->GetRow(y)));
    return bitmap;
}

TEST(ResumeCheck, TheFirstGrabAgreesOnlyWhereTheMapStoodEvenDitheredFromAnotherOrigin)
{
    // One tile pasted at (0, 0); the next one of the row stands at one step, sharing two margins
    // with it. Below 24 bits the shared part was dithered from the first tile's origin.
    const std::int64_t w = 800, h = 600, margin = 80, step = w - 2 * margin;
    const CPatternMapPicture map(3000, 2000, OffPaletteColours(), 5, 9);
    const CPatternMapPicture flat(3000, 2000, {RGBQUAD{90, 140, 200, 0}}, 5, 9);
    struct Case {
        const char* what;
        const IMapPicture* picture;
        std::int64_t grabX, grabY; // where the map stands under the region
        ResumeAgreement expected;
    };
    const Case cases[] = {
        {"where it stopped", &map, step, 0, ResumeAgreement::Agrees},
        {"at the top-left instead", &map, 0, 0, ResumeAgreement::Disagrees},
        {"far off", &map, 1700, 1100, ResumeAgreement::Disagrees},
        {"a few pixels off", &map, step + 5, 3, ResumeAgreement::Disagrees},
        {"one colour only", &flat, step + 200, 0, ResumeAgreement::Unknown},
    };
    for (std::uint32_t bpp : {24u, 8u, 4u, 1u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, " << c.what);
            CMosaicBuilder mosaic;
            const MosaicFormat format{bpp, 1920, 1080};
            const TilePlace first{0, 0, 3000, 2000, w, h, false};
            auto tile = GrabAt(*c.picture, 0, 0, w, h);
            mosaic.Paste(tile.get(), first, format);
            ASSERT_FALSE(mosaic.TakeFailure());
            auto grab = GrabAt(*c.picture, c.grabX, c.grabY, w, h);
            EXPECT_EQ(CompareWithMosaic(mosaic.GetImage(), *grab, step, 0), c.expected);
        }
    }
    // Nothing pasted under the tile: nothing to tell by.
    CMosaicBuilder empty;
    auto tile = GrabAt(map, 0, 0, w, h);
    empty.Paste(tile.get(), TilePlace{2000, 1000, 3000, 2000, w, h, false}, MosaicFormat{8, 1920, 1080});
    EXPECT_EQ(CompareWithMosaic(empty.GetImage(), *GrabAt(map, 0, 0, w, h), 0, 0), ResumeAgreement::Unknown);
}

// A capture killed after `ticks` tiles: its record and pixels stay in the folder as a crash
// leaves them (the store keeps them when the program ends without removing them). The map
// position it left the map program at.
struct Interrupted {
    std::int64_t mapX = 0, mapY = 0;
    int posX = 0, posY = 0;
};

Interrupted CaptureAndLeave(const std::string& state, int bpp, int ticks)
{
    Interrupted out;
    auto rig = MakeRig(bpp, OffPaletteColours());
    EXPECT_TRUE(rig->doc.SetRecoveryFolder(state));
    EXPECT_EQ(rig->OpenStartPage(), MosaicState::Ready);
    rig->desktop->SetOffset(0, 0);
    rig->Hotkey(AUTOSTART);
    for (int i = 0; i < ticks; ++i)
        rig->timer.FireNext();
    out.mapX = rig->desktop->GetOffsetX();
    out.mapY = rig->desktop->GetOffsetY();
    out.posX = rig->doc.GetPosX();
    out.posY = rig->doc.GetPosY();
    rig->doc.StopAutoCapture();
    return out;
}

TEST(Resume, AfterTheSizePagesTheCaptureGoesOnFromTheRecordAndNeverPastesWhereTheMapIsNot)
{
    for (int bpp : {8, 24}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits");
        Folder folder;
        ASSERT_FALSE(folder.path.empty());
        // 6 x 6 tiles; stopped in the second row.
        const Interrupted left = CaptureAndLeave(folder.State(), bpp, 8);
        ASSERT_GT(left.posY, 0);

        auto rig = MakeRig(bpp, OffPaletteColours());
        CTilmakDoc& doc = rig->doc;
        rig->SetMapSize(0, 0);
        doc.SetRegion(CRect());
        ASSERT_TRUE(doc.SetRecoveryFolder(folder.State()));
        ASSERT_TRUE(doc.RecoverCapture());
        std::vector<CaptureEvent> events;
        doc.onCaptureProgress = [&](CaptureEvent e) { events.push_back(e); };

        // The wizard walked with the recovered values: the region kept, both totals typed on
        // the size pages, which move the grid position as they open, reset and close.
        doc.SetRegion(kWindow);
        doc.BeginMeasuring(MapAxis::Width);
        doc.ResetMeasuring(MapAxis::Width);
        doc.SetMapTotal(MapAxis::Width, kMapW);
        doc.EndMeasuring();
        doc.BeginMeasuring(MapAxis::Height);
        doc.SetMapTotal(MapAxis::Height, kMapH);
        doc.EndMeasuring();
        ASSERT_EQ(rig->OpenStartPage(), MosaicState::Ready);
        ASSERT_TRUE(doc.IsContinuingCapture());
        EXPECT_EQ(doc.GetPosX(), left.posX) << "the start page names another place than the record";
        EXPECT_EQ(doc.GetPosY(), left.posY);

        // The map program shows the map's top-left corner: the first grab is not pasted, nothing
        // is dragged, and the user is told.
        const std::vector<std::uint8_t> recovered = Bytes(doc.GetImage());
        rig->desktop->SetOffset(0, 0);
        rig->Hotkey(AUTOSTART);
        rig->timer.RunUntilIdle(100);
        EXPECT_TRUE(Bytes(doc.GetImage()) == recovered) << "pasted over the recovered tiles";
        EXPECT_TRUE(doc.IsResumeRefused());
        EXPECT_FALSE(doc.IsAutoCapturing());
        EXPECT_EQ(rig->desktop->GetOffsetX(), 0) << "dragged on from a place not verified";
        EXPECT_EQ(std::count(events.begin(), events.end(), CaptureEvent::NotWhereStopped), 1);
        EXPECT_EQ(doc.GetPosX(), left.posX);
        rig->Hotkey(STEP); // by hand too
        EXPECT_TRUE(Bytes(doc.GetImage()) == recovered);

        // Dragged to where the capture stopped, it goes on and finishes the map.
        rig->desktop->SetOffset(left.mapX, left.mapY);
        rig->Hotkey(AUTOSTART);
        rig->timer.RunUntilIdle(10000);
        EXPECT_FALSE(doc.IsResumeRefused());
        EXPECT_TRUE(doc.IsCaptureComplete());
        auto whole = MakeRig(bpp, OffPaletteColours());
        ASSERT_EQ(whole->OpenStartPage(), MosaicState::Ready);
        whole->AutoCapture();
        if (bpp == 24)
            EXPECT_EQ(PixelsDiffering(doc.GetImage(), whole->doc.GetImage()), 0);
        ASSERT_FALSE(doc.GetReport().GetTiles().empty());
        EXPECT_EQ(doc.GetReport().GetTiles().front().check, SeamCheck::Verified);
        doc.OnNewDocument();
    }
}

// Holds the copy into the recovery folder once the mosaic is copied, until released.
struct CopyGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;
    CopyGate()
    {
        CMosaicBuilder::SetKeepInBackgroundFrom(0);
        CMosaicBuilder::SetKeepCopiedHook([this] {
            std::unique_lock<std::mutex> lock(mutex);
            reached = true;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
        });
    }
    ~CopyGate()
    {
        Open();
        CMosaicBuilder::SetKeepCopiedHook({});
        CMosaicBuilder::SetKeepInBackgroundFrom(std::size_t(64) << 20);
    }
    bool WaitReached()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [this] { return reached; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST(Resume, TheFirstCopyIntoTheFolderHoldsNeitherTheWindowNorTheCaptureAndLosesNoTile)
{
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    CopyGate gate;
    auto rig = MakeRig(8, MapColours(8));
    CTilmakDoc& doc = rig->doc;
    ASSERT_TRUE(doc.SetRecoveryFolder(folder.State()));
    ASSERT_EQ(rig->OpenStartPage(), MosaicState::Ready);
    rig->desktop->SetOffset(0, 0);
    rig->Hotkey(AUTOSTART); // the first tile, and the first drag starts the copy
    ASSERT_TRUE(gate.WaitReached());

    // The copy waits: the document answers, and the capture goes on with its tiles.
    RecoveryState kept;
    for (int i = 0; i < 4; ++i)
        rig->timer.FireNext();
    EXPECT_EQ(doc.GetProgress().tiles, 5);
    EXPECT_TRUE(doc.IsAutoCapturing());
    EXPECT_TRUE(doc.GetImage().IsValid());

    // Once it has ended, the next drag moves the mosaic onto the file and records every tile.
    gate.Open();
    rig->timer.FireNext();
    ASSERT_TRUE(doc.FindRecoverableCapture(kept));
    EXPECT_EQ(kept.tiles, 6);
    rig->doc.StopAutoCapture();
    const std::vector<std::uint8_t> live = Bytes(doc.GetImage());
    std::unique_ptr<CaptureRig> taken;
    {
        // The program gone, the next one takes back exactly the mosaic it had.
        rig.reset();
        taken = MakeRig(8, MapColours(8));
        ASSERT_TRUE(taken->doc.SetRecoveryFolder(folder.State()));
        ASSERT_TRUE(taken->doc.RecoverCapture());
    }
    EXPECT_TRUE(Bytes(taken->doc.GetImage()) == live) << "tiles pasted during the copy are missing";
    taken->doc.OnNewDocument();
}

// A copy given up (a new document while it runs) leaves nothing in the folder.
TEST(Resume, ACopyGivenUpLeavesNoFileBehind)
{
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    CopyGate gate;
    auto rig = MakeRig(8, MapColours(8));
    ASSERT_TRUE(rig->doc.SetRecoveryFolder(folder.State()));
    ASSERT_EQ(rig->OpenStartPage(), MosaicState::Ready);
    rig->desktop->SetOffset(0, 0);
    rig->Hotkey(AUTOSTART);
    ASSERT_TRUE(gate.WaitReached());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.Open();
    });
    rig->doc.OnNewDocument();
    release.join();
    for (const char* f : {"/capture.pixels.new", "/capture.pixels", "/capture.state"})
        EXPECT_NE(access((folder.State() + f).c_str(), F_OK), 0) << f;
}

} // namespace
