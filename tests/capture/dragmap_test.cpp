// Dragging the map: the serpentine walk with its turns and its finish, the pointer events at
// screen pixels, and the measuring modes.
#include <gtest/gtest.h>

#include "simcapturerig.h"
#include "testdoc.h"

namespace {

using Ev = CSimDesktop::Event;

// The map program's window (and the capture region) for the worked example: 800 x 600 at
// (100, 50), so midX = 500 and midY = 350.
const CRect kRegion(100, 50, 900, 650);

std::unique_ptr<CaptureRig> WorkedExample(int W = 2000, int H = 1500)
{
    auto rig = std::make_unique<CaptureRig>(std::make_unique<CPatternMapPicture>(W, H, MapColours(8)), kRegion);
    rig->doc.m_nMapWidth = W;
    rig->doc.m_nMapHeight = H;
    rig->doc.m_nMode = CaptureMode::Capturing;
    return rig;
}

std::vector<Ev> DragEvents(int pressX, int pressY, int releaseX, int releaseY)
{
    return {Ev{Ev::Move, pressX, pressY}, Ev{Ev::Down, pressX, pressY}, Ev{Ev::Move, releaseX, releaseY},
            Ev{Ev::Up, releaseX, releaseY}, Ev{Ev::Move, 0, 0}};
}

// The pointer's events of a drag, without the grab a measuring drag makes before it.
std::vector<Ev> PointerEvents(const std::vector<Ev>& events)
{
    std::vector<Ev> out;
    for (const Ev& e : events)
        if (e.kind != Ev::Grab && e.kind != Ev::Hide && e.kind != Ev::Show)
            out.push_back(e);
    return out;
}

struct WalkStep {
    int x, y;      // grid position after the call
    int direction; // m_nDirection after the call
    int pending;   // m_nPendingDir after the call
    int pressX, pressY, releaseX, releaseY;
};

TEST(DragMap, SerpentineWalkOfTheWorkedExample)
{
    // Each call passes the current direction, as a step does.
    const WalkStep walk[] = {
        {640, 0, 1, 0, 820, 350, 180, 350},    // step 640
        {1200, 0, 1, 0, 740, 350, 180, 350},   // last step 560
        {1200, 480, 3, 2, 500, 590, 500, 110}, // turn down by 480, left pending
        {640, 480, 2, 0, 260, 350, 820, 350},  // from the edge: the last step taken back
        {0, 480, 2, 0, 180, 350, 820, 350},    // step 640
        {0, 900, 3, 1, 500, 530, 500, 110},    // turn down by the last step 420, right pending
        {640, 900, 1, 0, 820, 350, 180, 350},  {1200, 900, 1, 0, 740, 350, 180, 350},
    };
    auto rig = WorkedExample();
    CTestDoc& doc = rig->doc;
    for (const WalkStep& s : walk) {
        SCOPED_TRACE(testing::Message() << "to " << s.x << "," << s.y);
        rig->desktop->ClearEvents();
        ASSERT_EQ(doc.DragMap(doc.m_nDirection), 1);
        EXPECT_EQ(doc.m_nPosX, s.x);
        EXPECT_EQ(doc.m_nPosY, s.y);
        EXPECT_EQ(doc.m_nDirection, s.direction);
        EXPECT_EQ(doc.m_nPendingDir, s.pending);
        EXPECT_EQ(rig->desktop->GetEvents(), DragEvents(s.pressX, s.pressY, s.releaseX, s.releaseY));
        // The simulated map program followed the pointer exactly: the region shows the grid position.
        EXPECT_EQ(rig->desktop->GetOffsetX(), s.x);
        EXPECT_EQ(rig->desktop->GetOffsetY(), s.y);
    }
    // Both edges reached: finished, nothing dragged, the main window in front.
    rig->desktop->ClearEvents();
    EXPECT_EQ(doc.DragMap(doc.m_nDirection), 0);
    EXPECT_EQ(rig->desktop->GetEvents(), (std::vector<Ev>{Ev{Ev::Front, 0, 0}}));
    EXPECT_EQ(doc.m_nPosX, 1200);
    EXPECT_EQ(doc.m_nPosY, 900);
    EXPECT_TRUE(doc.IsCaptureComplete());
}

TEST(DragMap, FinishesAtWhicheverBottomCornerTheWalkEnds)
{
    struct Case {
        const char* name;
        int W, H;
        int endX, endY, drags;
    };
    const Case cases[] = {
        {"odd number of rows: bottom-right", 2000, 1500, 1200, 900, 8},
        {"even number of rows: bottom-left", 2000, 1080, 0, 480, 5},
        {"one row", 2000, 600, 1200, 0, 2},
        {"one tile", 800, 600, 0, 0, 0},
        {"map narrower than the region, two rows", 500, 1080, 0, 480, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rig = WorkedExample(c.W, c.H);
        CTestDoc& doc = rig->doc;
        int drags = 0;
        while (doc.DragMap(doc.m_nDirection) != 0 && drags < 100)
            ++drags;
        EXPECT_EQ(drags, c.drags);
        EXPECT_EQ(doc.m_nPosX, c.endX);
        EXPECT_EQ(doc.m_nPosY, c.endY);
        EXPECT_EQ(rig->desktop->GetFrontCount(), 1);
        EXPECT_EQ(rig->desktop->GetDragCount(), c.drags);
        EXPECT_TRUE(doc.IsCaptureComplete());
        // It stays finished.
        EXPECT_EQ(doc.DragMap(doc.m_nDirection), 0);
        EXPECT_EQ(rig->desktop->GetDragCount(), c.drags);
    }
}

TEST(DragMap, PendingTurnOverridesTheRequestedDirection)
{
    // Exact fit (last step 0): after the turn at the right edge the next call drags left by a
    // whole step whatever code it is given.
    auto rig = std::make_unique<CaptureRig>(std::make_unique<CPatternMapPicture>(1800, 1260, MapColours(8)),
                                            CRect(0, 0, 1000, 700));
    CTestDoc& doc = rig->doc;
    doc.m_nMapWidth = 1800;
    doc.m_nMapHeight = 1260;
    doc.m_nMode = CaptureMode::Capturing;
    doc.m_nPosX = 800;
    doc.m_nDirection = 1;
    ASSERT_EQ(doc.DragMap(1), 1);
    EXPECT_EQ(doc.m_nPosY, 560);
    EXPECT_EQ(doc.m_nPendingDir, 2);
    rig->desktop->ClearEvents();
    ASSERT_EQ(doc.DragMap(1), 1); // asked right, goes left
    EXPECT_EQ(doc.m_nDirection, 2);
    EXPECT_EQ(doc.m_nPendingDir, 0);
    EXPECT_EQ(doc.m_nPosX, 0);
    EXPECT_EQ(rig->desktop->GetEvents(), DragEvents(1000 - 100 - 800, 350, 900, 350));
}

TEST(DragMap, DownNeverFinishesACapture)
{
    auto rig = WorkedExample();
    CTestDoc& doc = rig->doc;
    doc.m_nPosX = 1200;
    doc.m_nPosY = 900; // bottom-right corner
    EXPECT_EQ(doc.DragMap(3), 1);
    EXPECT_EQ(rig->desktop->GetFrontCount(), 0);
    EXPECT_EQ(rig->desktop->GetDragCount(), 1);
}

// A size page as the document sees it: a view that shows each total measured along its axis.
struct FakeSizePage : IDocumentView {
    CTilmakDoc& doc;
    MapAxis axis;
    std::vector<int> shown;
    FakeSizePage(CTilmakDoc& d, MapAxis a) : doc(d), axis(a) { d.AddView(this); }
    ~FakeSizePage() override { doc.RemoveView(this); }
    void OnUpdate(int nHint) override
    {
        if (nHint == MapTotalMeasuredHint(axis))
            shown.push_back(doc.GetMapTotal(axis));
    }
};

struct MeasureStep {
    int code;
    int x, y;  // grid position after the drag
    int total; // the measured total shown
    int pressX, pressY, releaseX, releaseY;
};

TEST(DragMap, MeasuringWidthAddsAlongTheWidthAndSteersAcross)
{
    const MeasureStep steps[] = {
        {1, 640, 0, 1440, 820, 350, 180, 350},
        {5, 720, 0, 1520, 260, 350, 180, 350}, // a tenth of the region
        {3, 720, 0, 1520, 500, 590, 500, 110}, // across: the map moves, the position stays
        {7, 720, 0, 1520, 500, 170, 500, 110},
        {4, 720, 0, 1520, 500, 110, 500, 590},
        {8, 720, 0, 1520, 500, 530, 500, 590},
        {2, 80, 0, 880, 180, 350, 820, 350},
        {6, 0, 0, 800, 740, 350, 820, 350},
        {6, -80, 0, 720, 740, 350, 820, 350}, // back past the start: smaller than the region
    };
    CSimDesktop desktop({1920, 1200}, kRegion, nullptr);
    CTestDoc doc;
    FakeSizePage page(doc, MapAxis::Width);
    doc.SetPlatform(CapturePlatform{&desktop, &desktop, &desktop});
    doc.m_rcRegion = kRegion;
    doc.m_nMode = CaptureMode::MeasuringWidth;
    doc.m_nMapWidth = 50; // a total left by anything before does not matter
    // Nothing notices a drag the map program misses here: every press takes the safe pause.
    desktop.SetLeastPressPause(kSafePressPause);
    for (const MeasureStep& s : steps) {
        SCOPED_TRACE(testing::Message() << "code " << s.code);
        desktop.ClearEvents();
        ASSERT_EQ(doc.DragMap(s.code), 1);
        EXPECT_EQ(doc.m_nPosX, s.x);
        EXPECT_EQ(doc.m_nPosY, s.y);
        EXPECT_EQ(doc.m_nMapWidth, s.total);
        ASSERT_FALSE(page.shown.empty());
        EXPECT_EQ(page.shown.back(), s.total);
        EXPECT_EQ(PointerEvents(desktop.GetEvents()), DragEvents(s.pressX, s.pressY, s.releaseX, s.releaseY));
        EXPECT_GE(desktop.GetPressPause(), kSafePressPause);
    }
    EXPECT_EQ(page.shown.size(), std::size(steps));
    EXPECT_EQ(desktop.GetFrontCount(), 0);
}

TEST(DragMap, MeasuringHeightAddsAlongTheHeightOnly)
{
    const MeasureStep steps[] = {
        {3, 0, 480, 1080, 500, 590, 500, 110}, {7, 0, 540, 1140, 500, 170, 500, 110},
        {1, 0, 540, 1140, 820, 350, 180, 350}, // across
        {5, 0, 540, 1140, 260, 350, 180, 350}, {2, 0, 540, 1140, 180, 350, 820, 350},
        {6, 0, 540, 1140, 740, 350, 820, 350}, {4, 0, 60, 660, 500, 110, 500, 590},
        {8, 0, 0, 600, 500, 530, 500, 590},
    };
    CSimDesktop desktop({1920, 1200}, kRegion, nullptr);
    CTestDoc doc;
    FakeSizePage widthPage(doc, MapAxis::Width), heightPage(doc, MapAxis::Height);
    doc.SetPlatform(CapturePlatform{&desktop, &desktop, &desktop});
    doc.m_rcRegion = kRegion;
    doc.m_nMode = CaptureMode::MeasuringHeight;
    doc.m_nMapWidth = 1234;
    for (const MeasureStep& s : steps) {
        SCOPED_TRACE(testing::Message() << "code " << s.code);
        desktop.ClearEvents();
        ASSERT_EQ(doc.DragMap(s.code), 1);
        EXPECT_EQ(doc.m_nPosX, s.x);
        EXPECT_EQ(doc.m_nPosY, s.y);
        EXPECT_EQ(doc.m_nMapHeight, s.total);
        EXPECT_EQ(heightPage.shown.back(), s.total);
        EXPECT_EQ(PointerEvents(desktop.GetEvents()), DragEvents(s.pressX, s.pressY, s.releaseX, s.releaseY));
    }
    EXPECT_TRUE(widthPage.shown.empty());
    EXPECT_EQ(doc.m_nMapWidth, 1234);
}

TEST(DragMap, MeasuringNeverTurnsOrFinishesAndNeedsNoOpenPage)
{
    CSimDesktop desktop({1920, 1200}, kRegion, nullptr);
    CTestDoc doc; // no size page open: no view
    doc.SetPlatform(CapturePlatform{&desktop, &desktop, &desktop});
    doc.m_rcRegion = kRegion;
    doc.m_nMode = CaptureMode::MeasuringWidth;
    doc.m_nMapWidth = 800;
    doc.m_nMapHeight = 600; // the region already covers the "map": capture mode would finish here
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(doc.DragMap(1), 1);
    EXPECT_EQ(doc.m_nPosX, 5 * 640);
    EXPECT_EQ(doc.m_nPosY, 0);
    EXPECT_EQ(doc.m_nPendingDir, 0);
    EXPECT_EQ(doc.m_nMapWidth, 5 * 640 + 800);
    EXPECT_EQ(desktop.GetFrontCount(), 0);
}

} // namespace
