// The step checker: what each grab after a drag means (first, the same tile again, verified,
// corrected, a drag the map missed, unverified, refused), how missed drags slow and shape the
// drags to come and end the map, and the lead learned from steps that fall short.
#include <gtest/gtest.h>

#include "capture/dragplan.h"
#include "capture/stepchecker.h"
#include "simcapturerig.h"

namespace {

using D = DragDirection;

constexpr std::int64_t kW = 400, kH = 300;   // region
constexpr std::int64_t kMX = 40, kMY = 30;   // margins: how far a drag may go astray
constexpr std::int64_t kSX = 320, kSY = 240; // steps

// The region showing the map from picture pixel (x, y).
std::shared_ptr<CScreenBitmap> GrabAt(const IMapPicture& pic, std::int64_t x, std::int64_t y)
{
    std::shared_ptr<CScreenBitmap> bmp = CScreenBitmap::Allocate(kW, kH);
    for (std::int64_t j = 0; j < kH; ++j)
        pic.ReadRow(x, y + j, kW, reinterpret_cast<std::uint32_t*>(bmp->GetRow(j)));
    return bmp;
}

// A checker whose last tile shows the map at (x, y), the walk standing there.
struct Checked {
    CPatternMapPicture map{3000, 2000, MapColours(8), 9};
    CStepChecker checker;

    explicit Checked(int x = 400, int y = 300)
    {
        checker.Reset({x, y});
        const auto first = GrabAt(map, x, y);
        EXPECT_EQ(checker.Check(first.get(), std::nullopt, kMX, kMY).check, SeamCheck::First);
        checker.Accept(first, {x, y});
    }
    StepVerdict GrabAfter(std::int64_t x, std::int64_t y)
    {
        const auto grab = GrabAt(map, x, y);
        return checker.Check(grab.get(), std::nullopt, kMX, kMY);
    }
};

TEST(StepChecker, WhatAGrabAfterAStepMeans)
{
    enum Drag { Step, StepAfterWhole, Corrective };
    struct Case {
        const char* name;
        D direction;
        std::int64_t dx, dy;     // the walk's step
        std::int64_t mapX, mapY; // where the map really went, from (400, 300)
        SeamCheck check;
        int offsetX, offsetY;
        bool missed;
        bool glided = false; // the map went on beyond the drag: the releases are held from now on
        bool found = false;  // to be brought back
        bool lost = false;
        // A step after a tile that went in whole (off the planned grid), or a drag bringing the
        // map back to where the step planned it.
        Drag drag = Step;
    };
    const Case cases[] = {
        {"as planned", D::Right, kSX, 0, 400 + kSX, 300, SeamCheck::Verified, 0, 0, false},
        {"5 too far", D::Right, kSX, 0, 405 + kSX, 300, SeamCheck::Corrected, 5, 0, false, true},
        {"3 short and 2 across", D::Left, -kSX, 0, 403 - kSX, 302, SeamCheck::Corrected, 3, 2, false},
        {"2 too far, the rounding of a scaled output", D::Right, kSX, 0, 402 + kSX, 300, SeamCheck::Corrected, 2, 0,
         false},
        {"left 20 too far", D::Left, -kSX, 0, 380 - kSX, 300, SeamCheck::Corrected, -20, 0, false, true},
        {"down 30 too far", D::Down, 0, kSY, 400, 330 + kSY, SeamCheck::Corrected, 0, 30, false, true},
        {"20 astray across only", D::Down, 0, kSY, 420, 300 + kSY, SeamCheck::Corrected, 20, 0, false},
        {"down as planned", D::Down, 0, kSY, 400, 300 + kSY, SeamCheck::Verified, 0, 0, false},
        {"the map did not move", D::Right, kSX, 0, 400, 300, SeamCheck::Verified, 0, 0, true},
        // Found by the whole overlap: along the row the tile goes where the map stands when the
        // last tile kept its margins; past a margin after a tile cut at its margin, or down further
        // than a margin, it does not (a hole), and a region away nothing overlaps.
        {"along the row beyond the margin after a whole tile", D::Right, kSX, 0, 400 + kSX + 60, 300,
         SeamCheck::Corrected, 60, 0, false, true, false, false, StepAfterWhole},
        {"along the row beyond the margin after a cut tile", D::Right, kSX, 0, 400 + kSX + 60, 300,
         SeamCheck::Unverified, 0, 0, false, true, true},
        {"down beyond the margin", D::Down, 0, kSY, 400, 300 + kSY + 40, SeamCheck::Unverified, 0, 0, false, true,
         true},
        {"a region away", D::Right, kSX, 0, 400 + 3 * kSX, 300, SeamCheck::Unverified, 0, 0, false, true, false, true},
        // Brought back: only near the planned place is a tile; part of the way is where the next
        // drag back starts from, never a tile the walk would step back to.
        {"brought back near the plan", D::Right, kSX, 0, 400 + kSX - 10, 300, SeamCheck::Corrected, -10, 0, false,
         false, false, false, Corrective},
        {"brought back part of the way", D::Right, kSX, 0, 400 + kSX - 200, 300, SeamCheck::Unverified, 0, 0, false,
         false, true, false, Corrective},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checked t;
        if (c.drag == StepAfterWhole)
            t.checker.Accept(GrabAt(t.map, 400, 300), {400, 300}, true);
        t.checker.OnDrag(c.direction, c.dx, c.dy);
        if (c.drag == Corrective)
            t.checker.OnCorrectiveDrag();
        ASSERT_TRUE(t.checker.IsDragPending());
        EXPECT_EQ(t.checker.GetExpectation().expectX, c.dx);
        EXPECT_FALSE(t.checker.GetDragStyle().holdRelease);
        const StepVerdict v = t.GrabAfter(c.mapX, c.mapY);
        EXPECT_EQ(t.checker.GetDragStyle().holdRelease, c.glided);
        EXPECT_EQ(v.missed, c.missed);
        EXPECT_EQ(v.direction, c.direction);
        if (c.missed) {
            EXPECT_EQ(v.back.posX, 400);
            EXPECT_EQ(v.back.posY, 300);
            EXPECT_EQ(v.redrags, 1);
            EXPECT_FALSE(t.checker.IsDragPending()) << "the step is made again";
            continue;
        }
        EXPECT_EQ(v.check, c.check);
        EXPECT_EQ(v.offsetX, c.offsetX);
        EXPECT_EQ(v.offsetY, c.offsetY);
        EXPECT_FALSE(v.again);
        EXPECT_EQ(v.found, c.found);
        EXPECT_EQ(v.lost, c.lost);
        if (v.found) {
            EXPECT_EQ(v.foundX, c.mapX - 400);
            EXPECT_EQ(v.foundY, c.mapY - 300);
        }
    }
}

TEST(StepChecker, GrabsWithoutAStepToCheck)
{
    Checked t;
    // The same tile grabbed again: no new tile.
    StepVerdict v = t.GrabAfter(400, 300);
    EXPECT_EQ(v.check, SeamCheck::Verified);
    EXPECT_TRUE(v.again);
    EXPECT_EQ(v.direction, D::None);
    // A refused grab.
    t.checker.OnDrag(D::Right, kSX, 0);
    v = t.checker.Check(nullptr, std::nullopt, kMX, kMY);
    EXPECT_EQ(v.check, SeamCheck::Failed);
    EXPECT_FALSE(v.again);
    // A drag the walk cannot follow leaves nothing to compare with.
    Checked u;
    u.checker.OnDrag(D::Up10, 0, 0);
    EXPECT_EQ(u.checker.GetExpectation().previous, nullptr);
    EXPECT_EQ(u.GrabAfter(400, 270).check, SeamCheck::Unverified);
    // An overlap the caller measured already is taken as it is.
    Checked w;
    w.checker.OnDrag(D::Right, kSX, 0);
    const auto grab = GrabAt(w.map, 400 + kSX, 300);
    OverlapResult moved;
    moved.verdict = OverlapVerdict::Moved;
    moved.dx = kSX + 7;
    EXPECT_EQ(w.checker.Check(grab.get(), moved, kMX, kMY).offsetX, 7);
}

TEST(StepChecker, MissedDragsSlowTheDragsAndEndTheMap)
{
    // From the quick press: each miss doubles the pause; the first two are too hasty to say
    // anything of the map's end; the second miss of the step adds the pickup move, the first the
    // pause between moves; three misses pressed with at least the safe pause end the map.
    struct Miss {
        std::chrono::milliseconds pause; // after it
        bool pickup, mapEnds;
    };
    const Miss misses[] = {
        {std::chrono::milliseconds(20), false, false}, {std::chrono::milliseconds(40), true, false},
        {std::chrono::milliseconds(80), true, false},  {std::chrono::milliseconds(100), true, false},
        {std::chrono::milliseconds(100), true, true},  {std::chrono::milliseconds(100), true, false},
    };
    Checked t;
    EXPECT_EQ(t.checker.GetDragStyle().pressPause, kQuickPressPause);
    EXPECT_FALSE(t.checker.GetDragStyle().movePause);
    int n = 0;
    for (const Miss& m : misses) {
        SCOPED_TRACE(testing::Message() << "miss " << ++n);
        t.checker.OnDrag(D::Right, kSX, 0);
        const StepVerdict v = t.GrabAfter(400, 300);
        ASSERT_TRUE(v.missed);
        EXPECT_EQ(v.redrags, n);
        EXPECT_EQ(v.mapEnds, m.mapEnds);
        EXPECT_EQ(t.checker.GetDragStyle().pressPause, m.pause);
        EXPECT_EQ(t.checker.GetDragStyle().pickup, m.pickup);
        EXPECT_TRUE(t.checker.GetDragStyle().movePause);
    }
    // A tile counts the misses before it, and the next step starts from none.
    t.checker.OnDrag(D::Right, kSX, 0);
    StepVerdict v = t.GrabAfter(400 + kSX, 300);
    EXPECT_EQ(v.check, SeamCheck::Verified);
    EXPECT_EQ(v.redrags, 6);
    t.checker.Accept(GrabAt(t.map, 400 + kSX, 300), {400 + int(kSX), 300});
    t.checker.OnDrag(D::Right, kSX, 0);
    v = t.GrabAfter(400 + 2 * kSX, 300);
    EXPECT_EQ(v.redrags, 0);
    // What was learned stays for the capture; a new capture forgets it.
    EXPECT_EQ(t.checker.GetDragStyle().pressPause, kLongestPressPause);
    t.checker.Reset({});
    EXPECT_EQ(t.checker.GetDragStyle().pressPause, kQuickPressPause);
    EXPECT_FALSE(t.checker.GetDragStyle().pickup);
}

TEST(StepChecker, MissesOfAnotherDirectionStartTheCountAgain)
{
    Checked t;
    for (int i = 0; i < 2; ++i) { // the hasty ones
        t.checker.OnDrag(D::Right, kSX, 0);
        ASSERT_TRUE(t.GrabAfter(400, 300).missed);
    }
    for (D d : {D::Right, D::Right, D::Down, D::Down}) {
        t.checker.OnDrag(d, d == D::Right ? kSX : 0, d == D::Down ? kSY : 0);
        const StepVerdict v = t.GrabAfter(400, 300);
        ASSERT_TRUE(v.missed);
        EXPECT_FALSE(v.mapEnds);
    }
    t.checker.OnDrag(D::Down, 0, kSY);
    EXPECT_TRUE(t.GrabAfter(400, 300).mapEnds);
}

TEST(StepChecker, LeadIsLearnedFromAShortfallSeenTwiceOrFromThePickupMove)
{
    struct Step {
        D direction;
        int shortX, shortY; // how far the map fell short of the step (across for the other axis)
        int leadX, leadY;   // after it
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"3 short twice along x", {{D::Right, 3, 0, 0, 0}, {D::Right, 3, 0, 3, 0}, {D::Left, 0, 0, 3, 0}}},
        {"short by another amount: not yet", {{D::Right, 3, 0, 0, 0}, {D::Left, 4, 0, 0, 0}, {D::Left, 4, 0, 4, 0}}},
        {"astray across forgets the shortfall", {{D::Down, 0, 2, 0, 0}, {D::Down, 1, 2, 0, 0}, {D::Down, 0, 2, 0, 0}}},
        {"the pickup move at once, on both axes", {{D::Right, kDragPickup, 0, kDragPickup, kDragPickup}}},
        {"more than the largest lead is a stop, not a lag", {{D::Right, 40, 0, 0, 0}, {D::Right, 40, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checked t;
        int x = 400, y = 300;
        for (const Step& s : c.steps) {
            const int dx = s.direction == D::Right ? int(kSX) : s.direction == D::Left ? -int(kSX) : 0;
            const int dy = s.direction == D::Down ? int(kSY) : 0;
            // Short along the step, off across it.
            const int mapX = x + dx - (dx > 0 ? s.shortX : dx < 0 ? -s.shortX : s.shortX);
            const int mapY = y + dy - (dy > 0 ? s.shortY : s.shortY);
            t.checker.OnDrag(s.direction, dx, dy);
            const auto grab = GrabAt(t.map, mapX, mapY);
            ASSERT_NE(t.checker.Check(grab.get(), std::nullopt, kMX, kMY).check, SeamCheck::Unverified);
            t.checker.Accept(grab, {mapX, mapY});
            x = mapX;
            y = mapY;
            EXPECT_EQ(t.checker.GetDragStyle().leadX, s.leadX);
            EXPECT_EQ(t.checker.GetDragStyle().leadY, s.leadY);
        }
    }
}

} // namespace
