// Dragging the map through the document: the walk's drags made with the pointer at screen pixels
// and followed by the map, the finish in a bottom corner, and the measuring modes with the totals
// they show. The walk's turns and the drags' points drag by drag: walk_test.cpp.
#include <gtest/gtest.h>

#include "simcapturerig.h"

namespace {

using Ev = CSimDesktop::Event;
using D = DragDirection;

// The map program's window (and the capture region) for the worked example: 800 x 600 at
// (100, 50), so midX = 500 and midY = 350.
const CRect kRegion(100, 50, 900, 650);

std::unique_ptr<CaptureRig> WorkedExample(int W = 2000, int H = 1500)
{
    auto rig = std::make_unique<CaptureRig>(std::make_unique<CPatternMapPicture>(W, H, MapColours(8)), kRegion);
    rig->SetMapSize(W, H);
    rig->doc.BeginCapture();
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

TEST(DragMap, EachDragIsMadeWithThePointerAndTheMapFollowsTheWalk)
{
    // The worked example's drags: a step right, the last step, the turn down, ... (walk_test.cpp
    // has them all, point by point).
    const std::vector<Ev> first[] = {DragEvents(820, 350, 180, 350), DragEvents(740, 350, 180, 350),
                                     DragEvents(500, 590, 500, 110)};
    auto rig = WorkedExample();
    CTilmakDoc& doc = rig->doc;
    int drags = 0;
    for (;;) {
        rig->desktop->ClearEvents();
        if (!doc.DragMap(doc.GetDirection()))
            break;
        if (drags < 3)
            EXPECT_EQ(rig->desktop->GetEvents(), first[drags]);
        ++drags;
        // The simulated map program followed the pointer exactly: the region shows the grid position.
        EXPECT_EQ(rig->desktop->GetOffsetX(), doc.GetPosX());
        EXPECT_EQ(rig->desktop->GetOffsetY(), doc.GetPosY());
    }
    // Both edges reached: finished, nothing dragged, the main window in front.
    EXPECT_EQ(drags, 8);
    EXPECT_EQ(rig->desktop->GetEvents(), (std::vector<Ev>{Ev{Ev::Front, 0, 0}}));
    EXPECT_EQ(doc.GetPosX(), 1200);
    EXPECT_EQ(doc.GetPosY(), 900);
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
        CTilmakDoc& doc = rig->doc;
        int drags = 0;
        while (doc.DragMap(doc.GetDirection()) && drags < 100)
            ++drags;
        EXPECT_EQ(drags, c.drags);
        EXPECT_EQ(doc.GetPosX(), c.endX);
        EXPECT_EQ(doc.GetPosY(), c.endY);
        EXPECT_EQ(rig->desktop->GetFrontCount(), 1);
        EXPECT_EQ(rig->desktop->GetDragCount(), c.drags);
        EXPECT_TRUE(doc.IsCaptureComplete());
        // It stays finished, nothing dragged.
        EXPECT_FALSE(doc.DragMap(doc.GetDirection()));
        EXPECT_EQ(rig->desktop->GetDragCount(), c.drags);
    }
}

TEST(DragMap, DownNeverFinishesACapture)
{
    auto rig = WorkedExample();
    CTilmakDoc& doc = rig->doc;
    doc.RestoreWalk({1200, 900, DragDirection::Right}); // bottom-right corner
    EXPECT_TRUE(doc.DragMap(DragDirection::Down));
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
    DragDirection code;
    int x, y;  // grid position after the drag
    int total; // the measured total shown
    int pressX, pressY, releaseX, releaseY;
};

TEST(DragMap, MeasuringWidthAddsAlongTheWidthAndSteersAcross)
{
    const MeasureStep steps[] = {
        {D::Right, 640, 0, 1440, 820, 350, 180, 350},
        {D::Right10, 720, 0, 1520, 260, 350, 180, 350}, // a tenth of the region
        {D::Down, 720, 0, 1520, 500, 590, 500, 110},    // across: the map moves, the position stays
        {D::Down10, 720, 0, 1520, 500, 170, 500, 110},
        {D::Up, 720, 0, 1520, 500, 110, 500, 590},
        {D::Up10, 720, 0, 1520, 500, 530, 500, 590},
        {D::Left, 80, 0, 880, 180, 350, 820, 350},
        {D::Left10, 0, 0, 800, 740, 350, 820, 350},
        {D::Left10, -80, 0, 720, 740, 350, 820, 350}, // back past the start: smaller than the region
    };
    CSimDesktop desktop({1920, 1200}, kRegion, nullptr);
    CTilmakDoc doc;
    FakeSizePage page(doc, MapAxis::Width);
    doc.SetPlatform(CapturePlatform{&desktop, &desktop, &desktop});
    doc.SetRegion(kRegion);
    doc.SetMapTotal(MapAxis::Width, 50); // a total left by anything before does not matter
    doc.BeginMeasuring(MapAxis::Width);
    // Nothing notices a drag the map program misses here: every press takes the safe pause.
    desktop.SetLeastPressPause(kSafePressPause);
    for (const MeasureStep& s : steps) {
        SCOPED_TRACE(testing::Message() << "direction " << static_cast<int>(s.code));
        desktop.ClearEvents();
        ASSERT_TRUE(doc.DragMap(s.code));
        EXPECT_EQ(doc.GetPosX(), s.x);
        EXPECT_EQ(doc.GetPosY(), s.y);
        EXPECT_EQ(doc.GetMapWidth(), s.total);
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
        {D::Down, 0, 480, 1080, 500, 590, 500, 110},    {D::Down10, 0, 540, 1140, 500, 170, 500, 110},
        {D::Right, 0, 540, 1140, 820, 350, 180, 350}, // across
        {D::Right10, 0, 540, 1140, 260, 350, 180, 350}, {D::Left, 0, 540, 1140, 180, 350, 820, 350},
        {D::Left10, 0, 540, 1140, 740, 350, 820, 350},  {D::Up, 0, 60, 660, 500, 110, 500, 590},
        {D::Up10, 0, 0, 600, 500, 530, 500, 590},
    };
    CSimDesktop desktop({1920, 1200}, kRegion, nullptr);
    CTilmakDoc doc;
    FakeSizePage widthPage(doc, MapAxis::Width), heightPage(doc, MapAxis::Height);
    doc.SetPlatform(CapturePlatform{&desktop, &desktop, &desktop});
    doc.SetRegion(kRegion);
    doc.SetMapTotal(MapAxis::Width, 1234);
    doc.BeginMeasuring(MapAxis::Height);
    for (const MeasureStep& s : steps) {
        SCOPED_TRACE(testing::Message() << "direction " << static_cast<int>(s.code));
        desktop.ClearEvents();
        ASSERT_TRUE(doc.DragMap(s.code));
        EXPECT_EQ(doc.GetPosX(), s.x);
        EXPECT_EQ(doc.GetPosY(), s.y);
        EXPECT_EQ(doc.GetMapHeight(), s.total);
        EXPECT_EQ(heightPage.shown.back(), s.total);
        EXPECT_EQ(PointerEvents(desktop.GetEvents()), DragEvents(s.pressX, s.pressY, s.releaseX, s.releaseY));
    }
    EXPECT_TRUE(widthPage.shown.empty());
    EXPECT_EQ(doc.GetMapWidth(), 1234);
}

TEST(DragMap, MeasuringNeverTurnsOrFinishesAndNeedsNoOpenPage)
{
    CSimDesktop desktop({1920, 1200}, kRegion, nullptr);
    CTilmakDoc doc; // no size page open: no view
    doc.SetPlatform(CapturePlatform{&desktop, &desktop, &desktop});
    doc.SetRegion(kRegion);
    doc.SetMapTotal(MapAxis::Width, 800);
    doc.SetMapTotal(MapAxis::Height, 600); // the region already covers the "map": capture mode would finish here
    doc.BeginMeasuring(MapAxis::Width);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(doc.DragMap(DragDirection::Right));
    EXPECT_EQ(doc.GetPosX(), 5 * 640);
    EXPECT_EQ(doc.GetPosY(), 0);
    EXPECT_EQ(doc.GetPendingDir(), DragDirection::None);
    EXPECT_EQ(doc.GetMapWidth(), 5 * 640 + 800);
    EXPECT_EQ(desktop.GetFrontCount(), 0);
}

} // namespace
