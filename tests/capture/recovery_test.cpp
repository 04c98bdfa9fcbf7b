// A capture killed half-way is not lost: a child process captures a simulated map with a recovery
// folder and is killed with SIGKILL after some tiles; a new document in this process finds what
// it left, takes it back with exactly the tiles done, and, continued from where it stopped,
// finishes the same mosaic as a capture that was never interrupted. The map program is another
// process and stays where the killed program left it: the child writes where its simulated map
// stood, and the test puts the map there again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "capture/recoverystore.h"
#include "simcapturerig.h"

namespace {

constexpr int kMapW = 4100, kMapH = 3100;
const CRect kWindow(60, 40, 860, 640);

std::unique_ptr<CaptureRig> MakeRig(int bpp)
{
    auto rig = std::make_unique<CaptureRig>(
        std::make_unique<CPatternMapPicture>(kMapW, kMapH, MapColours(std::uint32_t(bpp)), 9), kWindow, bpp);
    rig->doc.SetMapTotal(MapAxis::Width, kMapW);
    rig->doc.SetMapTotal(MapAxis::Height, kMapH);
    return rig;
}

// The first `ticks` timer ticks of an automatic capture (the hotkey's own step, then one tile a
// tick).
void CaptureTicks(CaptureRig& rig, int ticks)
{
    rig.desktop->SetOffset(0, 0);
    rig.Hotkey(AUTOSTART);
    for (int i = 0; i < ticks; ++i)
        rig.timer.FireNext();
}

bool SameMosaic(const CxImage& a, const CxImage& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.GetBpp() == b.GetBpp() &&
           a.GetNumColors() == b.GetNumColors() && std::memcmp(a.GetBits(0), b.GetBits(0), a.GetSize()) == 0 &&
           (a.GetNumColors() == 0 || std::memcmp(a.GetPalette(), b.GetPalette(), 4 * a.GetNumColors()) == 0);
}

// The same picture, whatever palette order a save may have left (1-bit saves swap it).
long long PixelsDiffering(const CxImage& a, const CxImage& b)
{
    long long wrong = 0;
    for (std::int64_t y = 0; y < a.GetHeight(); ++y)
        for (std::int64_t x = 0; x < a.GetWidth(); ++x)
            wrong += MosaicPixel(a, x, y) != MosaicPixel(b, x, y);
    return wrong;
}

struct Folder {
    std::string path;
    Folder()
    {
        char name[] = "/tmp/tilmak-recovery-XXXXXX";
        path = mkdtemp(name) ? std::string(name) : std::string();
    }
    ~Folder()
    {
        for (const char* f : {"/state/capture.lock", "/state/capture.state", "/state/capture.pixels", "/map",
                              "/saved.tif", "/partial.tif"})
            std::remove((path + f).c_str());
        rmdir((path + "/state").c_str());
        rmdir(path.c_str());
    }
};

TEST(Recovery, ACaptureKilledHalfWayComesBackWithItsTilesAndFinishesAsIfNeverStopped)
{
    // 6 columns x 6 rows; killed after 17 tiles (in the middle of the third row, going left) and
    // after 6 (the first row done, the turn down not yet taken).
    struct Case {
        int bpp;
        int ticks;
    };
    for (const Case c : {Case{8, 16}, Case{24, 5}, Case{1, 16}}) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, killed after " << c.ticks + 1 << " tiles");
        Folder folder;
        ASSERT_FALSE(folder.path.empty());
        const std::string state = folder.path + "/state";

        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            auto rig = MakeRig(c.bpp);
            if (!rig->doc.SetRecoveryFolder(state) || rig->OpenStartPage() != MosaicState::Ready)
                _exit(1);
            CaptureTicks(*rig, c.ticks);
            std::ofstream(folder.path + "/map") << rig->desktop->GetOffsetX() << ' ' << rig->desktop->GetOffsetY();
            kill(getpid(), SIGKILL);
            _exit(2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child did not get as far";

        // What the tiles done look like, and the whole map, from captures in this process.
        auto partial = MakeRig(c.bpp);
        ASSERT_EQ(partial->OpenStartPage(), MosaicState::Ready);
        CaptureTicks(*partial, c.ticks);
        auto whole = MakeRig(c.bpp);
        ASSERT_EQ(whole->OpenStartPage(), MosaicState::Ready);
        whole->AutoCapture();
        ASSERT_TRUE(whole->doc.IsCaptureComplete());

        // The next start: the kept capture is found and taken back.
        auto rig = MakeRig(c.bpp);
        rig->SetMapSize(0, 0);
        rig->doc.SetRegion(CRect());
        ASSERT_TRUE(rig->doc.SetRecoveryFolder(state));
        RecoveryState kept;
        ASSERT_TRUE(rig->doc.FindRecoverableCapture(kept));
        EXPECT_EQ(kept.tiles, c.ticks + 1);
        ASSERT_TRUE(rig->doc.RecoverCapture());
        CTilmakDoc& doc = rig->doc;
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetMapWidth(), kMapW);
        EXPECT_EQ(doc.GetMapHeight(), kMapH);
        EXPECT_EQ(doc.GetRegion(), kWindow);
        EXPECT_EQ(doc.GetPosX(), partial->doc.GetPosX());
        EXPECT_EQ(doc.GetPosY(), partial->doc.GetPosY());
        EXPECT_TRUE(SameMosaic(doc.GetImage(), partial->doc.GetImage())) << "not the tiles done";
        EXPECT_TRUE(doc.GetLevels().Matches(doc.GetImage()));

        // Saved as it stands: the file of the tiles done, pixel for pixel (24 bits are saved as
        // JPEG, so against the same save of the capture that was not interrupted).
        const std::string saved = folder.path + "/saved.tif", reference = folder.path + "/partial.tif";
        ASSERT_TRUE(doc.OnSaveDocument(saved));
        ASSERT_TRUE(partial->doc.OnSaveDocument(reference));
        TiffPixels file, expected;
        ASSERT_TRUE(ReadTiff(saved, file));
        ASSERT_TRUE(ReadTiff(reference, expected));
        EXPECT_TRUE(file.width == kMapW && file.height == kMapH && file.pixels == expected.pixels);
        // A saved document keeps nothing; the capture goes on and is kept again from its next tile.
        EXPECT_FALSE(doc.FindRecoverableCapture(kept));

        // The map program still shows where the killed capture left it; the start page continues
        // the walk from there, and the automatic capture finishes the map.
        std::int64_t mapX = -1, mapY = -1;
        std::ifstream(folder.path + "/map") >> mapX >> mapY;
        rig->desktop->SetOffset(mapX, mapY);
        doc.BeginCapture();
        EXPECT_EQ(doc.GetPosX(), partial->doc.GetPosX());
        MosaicState ms = MosaicState::NoMapSize;
        doc.PrepareMosaic(&ms);
        ASSERT_EQ(ms, MosaicState::Ready);
        rig->Hotkey(AUTOSTART);
        rig->timer.RunUntilIdle(10000);
        if (c.bpp == 1) {
            // At 1 bit the map is white only: nothing tells where it stands, so the first grab is
            // refused once and goes in when the user starts again at the same place.
            EXPECT_EQ(doc.GetResumeRefusal(), ResumeAgreement::Unknown);
            rig->Hotkey(AUTOSTART);
            rig->timer.RunUntilIdle(10000);
        }
        EXPECT_TRUE(doc.IsCaptureComplete());
        EXPECT_EQ(PixelsDiffering(doc.GetImage(), whole->doc.GetImage()), 0) << "not the uninterrupted capture's map";
        EXPECT_TRUE(doc.FindRecoverableCapture(kept));

        // A new document forgets it.
        doc.OnNewDocument();
        EXPECT_FALSE(doc.FindRecoverableCapture(kept));
    }
}

// A snap drags nothing, so no drag that follows records it: it is kept at once.
TEST(Recovery, ATileSnappedJustBeforeAKillIsKept)
{
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string state = folder.path + "/state";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto rig = MakeRig(8);
        if (!rig->doc.SetRecoveryFolder(state) || rig->OpenStartPage() != MosaicState::Ready)
            _exit(1);
        rig->Hotkey(SNAP);
        kill(getpid(), SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child did not get as far";

    auto snapped = MakeRig(8);
    ASSERT_EQ(snapped->OpenStartPage(), MosaicState::Ready);
    snapped->Hotkey(SNAP);
    ASSERT_TRUE(snapped->doc.IsModified());

    auto rig = MakeRig(8);
    ASSERT_TRUE(rig->doc.SetRecoveryFolder(state));
    RecoveryState kept;
    ASSERT_TRUE(rig->doc.FindRecoverableCapture(kept)) << "the snap was not kept";
    EXPECT_EQ(kept.tiles, 1);
    ASSERT_TRUE(rig->doc.RecoverCapture());
    EXPECT_TRUE(SameMosaic(rig->doc.GetImage(), snapped->doc.GetImage()));
    EXPECT_EQ(rig->doc.GetPosX(), 0);
    EXPECT_EQ(rig->doc.GetPosY(), 0);
    rig->doc.OnNewDocument();
}

TEST(Recovery, OneProgramOwnsTheFolderAndARecordCutShortIsNone)
{
    char name[] = "/tmp/tilmak-recovery-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string folder = name;
    {
        CRecoveryStore first, second;
        EXPECT_TRUE(first.SetFolder(folder));
        EXPECT_FALSE(second.SetFolder(folder)); // another program runs with it
        RecoveryState s;
        s.width = 300;
        s.height = 200;
        s.bpp = 4;
        s.palette.assign(16, RGBQUAD{1, 2, 3, 0});
        s.palette[15] = RGBQUAD{0xAB, 0xCD, 0xEF, 0};
        s.mapWidth = 300;
        s.mapHeight = 200;
        s.region = CRect(-5, 10, 95, 60);
        s.posX = 160;
        s.posY = 80;
        s.direction = 2;
        s.pendingDir = 1;
        s.tiles = 7;
        const std::string text = FormatRecoveryState(s);
        RecoveryState back;
        ASSERT_TRUE(ParseRecoveryState(text, back));
        EXPECT_EQ(FormatRecoveryState(back), text);
        EXPECT_EQ(back.region, s.region);
        EXPECT_EQ(back.palette[15].rgbBlue, 0xAB);
        EXPECT_EQ(back.palette[15].rgbRed, 0xEF);
        for (std::size_t cut : {text.size() - 4, text.size() / 2, std::size_t(0)})
            EXPECT_FALSE(ParseRecoveryState(text.substr(0, cut), back)) << cut;
        s.palette.clear(); // a palette depth without its palette
        EXPECT_FALSE(ParseRecoveryState(FormatRecoveryState(s), back));
    }
    std::remove((folder + "/capture.lock").c_str());
    rmdir(folder.c_str());
}

} // namespace
