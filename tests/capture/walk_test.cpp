// The serpentine walk and the drag planner: turns, the row turn kept pending, the end in a bottom
// corner, where the map was found to end, and the press and release points of each drag with the
// lead and the pickup move learned from the map.
#include <gtest/gtest.h>

#include "capture/dragplan.h"
#include "capture/walk.h"

namespace {

using D = DragDirection;

// The map program's window (and the capture region) for the worked example: 800 x 600 at
// (100, 50), so midX = 500 and midY = 350.
const CRect kRegion(100, 50, 900, 650);

// A capture's walk over a map: each drag as the document makes it, the walk's next direction
// planned over the map as far as the walk goes.
struct Walker {
    CSerpentineWalk walk;
    CRect region;
    WalkExtent typed;

    Walker(const CRect& rc, int W, int H) : region(rc), typed{W, H, rc.Width(), rc.Height()} {}

    // False once the walk has ended.
    bool Drag(DragPlan& plan)
    {
        const WalkExtent extent = walk.Bounded(typed);
        const D d = walk.Next(walk.GetDirection(), extent);
        if (d == D::None)
            return false;
        plan = PlanDrag(
            {d, DragPurpose::Capture, region, walk.GetPosX(), walk.GetPosY(), extent.mapWidth, extent.mapHeight});
        EXPECT_TRUE(plan.valid);
        walk.MoveTo(plan.newX, plan.newY);
        return true;
    }
};

TEST(SerpentineWalk, WorkedExampleDragByDrag)
{
    struct WalkStep {
        int x, y;    // grid position after the drag
        D direction; // after it
        D pending;   // the row turn kept after it
        int pressX, pressY, releaseX, releaseY;
    };
    const WalkStep steps[] = {
        {640, 0, D::Right, D::None, 820, 350, 180, 350},   // step 640
        {1200, 0, D::Right, D::None, 740, 350, 180, 350},  // last step 560
        {1200, 480, D::Down, D::Left, 500, 590, 500, 110}, // turn down by 480, left pending
        {640, 480, D::Left, D::None, 260, 350, 820, 350},  // from the edge: the last step taken back
        {0, 480, D::Left, D::None, 180, 350, 820, 350},    // step 640
        {0, 900, D::Down, D::Right, 500, 530, 500, 110},   // turn down by the last step 420, right pending
        {640, 900, D::Right, D::None, 820, 350, 180, 350}, {1200, 900, D::Right, D::None, 740, 350, 180, 350},
    };
    Walker w(kRegion, 2000, 1500);
    for (const WalkStep& s : steps) {
        SCOPED_TRACE(testing::Message() << "to " << s.x << "," << s.y);
        DragPlan plan;
        ASSERT_TRUE(w.Drag(plan));
        EXPECT_EQ(w.walk.GetPosX(), s.x);
        EXPECT_EQ(w.walk.GetPosY(), s.y);
        EXPECT_EQ(w.walk.GetDirection(), s.direction);
        EXPECT_EQ(w.walk.GetPendingDir(), s.pending);
        EXPECT_EQ(plan.press.x, s.pressX);
        EXPECT_EQ(plan.press.y, s.pressY);
        EXPECT_EQ(plan.release.x, s.releaseX);
        EXPECT_EQ(plan.release.y, s.releaseY);
        EXPECT_FALSE(plan.hasFirst);
    }
    // Both edges reached: the walk has ended, and stays so.
    DragPlan plan;
    EXPECT_FALSE(w.Drag(plan));
    EXPECT_FALSE(w.Drag(plan));
    EXPECT_EQ(w.walk.GetPosX(), 1200);
    EXPECT_EQ(w.walk.GetPosY(), 900);
}

TEST(SerpentineWalk, PendingTurnOverridesTheRequestedDirection)
{
    // Exact fit (last step 0): after the turn at the right edge the next drag goes left by a whole
    // step whatever is asked.
    const CRect region(0, 0, 1000, 700);
    const WalkExtent extent{1800, 1260, 1000, 700};
    CSerpentineWalk walk;
    walk.Restore({800, 0, D::Right, D::None});
    EXPECT_EQ(walk.Next(D::Right, extent), D::Down);
    EXPECT_EQ(walk.GetPendingDir(), D::Left);
    DragPlan plan = PlanDrag({D::Down, DragPurpose::Capture, region, 800, 0, 1800, 1260});
    EXPECT_EQ(plan.newY, 560);
    walk.MoveTo(plan.newX, plan.newY);

    EXPECT_EQ(walk.Next(D::Right, extent), D::Left); // asked right, goes left
    EXPECT_EQ(walk.GetDirection(), D::Left);
    EXPECT_EQ(walk.GetPendingDir(), D::None);
    plan = PlanDrag({D::Left, DragPurpose::Capture, region, 800, 560, 1800, 1260});
    EXPECT_EQ(plan.newX, 0);
    EXPECT_EQ(plan.press.x, 1000 - 100 - 800);
    EXPECT_EQ(plan.release.x, 900);
}

TEST(SerpentineWalk, DownNeverEndsTheWalk)
{
    CSerpentineWalk walk;
    walk.Restore({1200, 900, D::Right, D::None}); // bottom-right corner
    EXPECT_EQ(walk.Next(D::Down, WalkExtent{2000, 1500, 800, 600}), D::Down);
}

TEST(SerpentineWalk, AMapThatEndsEarlyEndsTheRowsAndTheWalkThere)
{
    const WalkExtent typed{2000, 1500, 800, 600};
    struct Case {
        const char* name;
        WalkState at;
        D stopped;
        int right, bottom; // reported
        WalkExtent bounded;
    };
    const Case cases[] = {
        {"right, before the typed width", {640, 0, D::Right}, D::Right, 1440, -1, {1440, 1500, 800, 600}},
        {"right, at the typed width", {1200, 0, D::Right}, D::Right, -1, -1, {2000, 1500, 800, 600}},
        {"left: the row ends, no edge to report", {640, 480, D::Left}, D::Left, -1, -1, {2000, 1500, 800, 600}},
        {"down, before the typed height", {640, 480, D::Down}, D::Down, -1, 1080, {2000, 1080, 800, 600}},
        {"up: nothing is learned", {640, 480, D::Up}, D::Up, -1, -1, {2000, 1500, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSerpentineWalk walk;
        walk.Restore(c.at);
        const MapEnd end = walk.StopAt(c.stopped, typed);
        EXPECT_EQ(end.right, c.right);
        EXPECT_EQ(end.bottom, c.bottom);
        const WalkExtent b = walk.Bounded(typed);
        EXPECT_EQ(b.mapWidth, c.bounded.mapWidth);
        EXPECT_EQ(b.mapHeight, c.bounded.mapHeight);
    }

    // A row that ended turns down wherever it stands, until a tile after a drag down frees the
    // next row; a walk that can go no further down ends at the row's end.
    CSerpentineWalk walk;
    walk.Restore({640, 0, D::Right});
    walk.StopAt(D::Right, typed);
    EXPECT_EQ(walk.Next(D::Right, typed), D::Down);
    EXPECT_EQ(walk.GetPendingDir(), D::Left);
    walk.MoveTo(640, 480);
    walk.TileAfter(D::Down);
    EXPECT_EQ(walk.Next(D::Right, typed), D::Left) << "the pending turn";
    walk.StopAt(D::Down, typed);
    walk.Restore({0, 480, D::Left});
    EXPECT_EQ(walk.Next(D::Left, typed), D::None);

    walk.ForgetEnds();
    EXPECT_EQ(walk.Bounded(typed).mapWidth, 2000);
    walk.Restore({0, 480, D::Left});
    EXPECT_EQ(walk.Next(D::Left, typed), D::Down);
}

TEST(SerpentineWalk, AShiftedTileTakesTheWalkOffTheGrid)
{
    CSerpentineWalk walk;
    walk.Restore({640, 0, D::Right});
    EXPECT_FALSE(walk.IsOffGrid());
    walk.Shift(-5, 2);
    EXPECT_EQ(walk.GetPosX(), 635);
    EXPECT_EQ(walk.GetPosY(), 2);
    EXPECT_TRUE(walk.IsOffGrid());
    walk.ForgetEnds();
    EXPECT_FALSE(walk.IsOffGrid());
}

TEST(DragPlanner, LeadAndPickupOnlyForTheWalksOwnSteps)
{
    struct Case {
        const char* name;
        D direction;
        DragPurpose purpose;
        int posX;
        int leadX, leadY;
        bool pickup;
        DragPoint press, first, release;
        bool hasFirst;
    };
    const Case cases[] = {
        {"walk step right with a lead of 3",
         D::Right,
         DragPurpose::Capture,
         0,
         3,
         0,
         false,
         {823, 350},
         {823, 350},
         {180, 350},
         false},
        {"walk step down with a lead of 12 and the pickup",
         D::Down,
         DragPurpose::Capture,
         0,
         0,
         12,
         true,
         {500, 602},
         {500, 590},
         {500, 110},
         true},
        {"walk step left with the pickup",
         D::Left,
         DragPurpose::Capture,
         640,
         0,
         0,
         true,
         {180, 350},
         {192, 350},
         {820, 350},
         true},
        {"a tenth of the region takes no lead",
         D::Right10,
         DragPurpose::Capture,
         0,
         7,
         0,
         false,
         {260, 350},
         {260, 350},
         {180, 350},
         false},
        {"up takes no lead but the pickup",
         D::Up,
         DragPurpose::Capture,
         0,
         0,
         9,
         true,
         {500, 110},
         {500, 122},
         {500, 590},
         true},
        {"a lead longer than the region allows is clamped",
         D::Right,
         DragPurpose::Capture,
         0,
         200,
         0,
         false,
         {899, 350},
         {899, 350},
         {180, 350},
         false},
        {"measuring takes neither",
         D::Right,
         DragPurpose::MeasureWidth,
         0,
         3,
         0,
         true,
         {820, 350},
         {820, 350},
         {180, 350},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DragPlan plan =
            PlanDrag({c.direction, c.purpose, kRegion, c.posX, 0, 2000, 1500, c.leadX, c.leadY, c.pickup});
        ASSERT_TRUE(plan.valid);
        EXPECT_EQ(plan.press.x, c.press.x);
        EXPECT_EQ(plan.press.y, c.press.y);
        EXPECT_EQ(plan.hasFirst, c.hasFirst);
        if (c.hasFirst) {
            EXPECT_EQ(plan.first.x, c.first.x);
            EXPECT_EQ(plan.first.y, c.first.y);
        }
        EXPECT_EQ(plan.release.x, c.release.x);
        EXPECT_EQ(plan.release.y, c.release.y);
    }
    EXPECT_FALSE(PlanDrag({D::None, DragPurpose::Capture, kRegion}).valid);
    EXPECT_FALSE(PlanDrag({static_cast<D>(9), DragPurpose::Other, kRegion}).valid);
}

} // namespace
