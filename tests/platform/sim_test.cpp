// The simulated desktop the capture tests rely on: what a grab returns, how a drag moves the map,
// the edges where viewers stop, the faults it can be told to make, and the test-driven timer.
#include <gtest/gtest.h>

#include "platform/sim/mappicture.h"
#include "platform/sim/simdesktop.h"
#include "platform/sim/simtimer.h"

namespace {

// A 300 x 200 picture whose pixel (x, y) is x + 1000 * y + 1, so every pixel says where it is from.
std::unique_ptr<CStoredMapPicture> Numbered()
{
    auto pic = std::make_unique<CStoredMapPicture>(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            pic->SetPixel(x, y, std::uint32_t(x + 1000 * y + 1));
    return pic;
}

std::uint32_t At(const CScreenBitmap& bmp, std::int64_t x, std::int64_t y)
{
    return reinterpret_cast<const std::uint32_t*>(bmp.GetBits() + static_cast<std::size_t>(y) * bmp.GetStride())[x];
}

TEST(SimDesktop, GrabIsTheScreenClippedToItsEdges)
{
    auto pic = Numbered();
    CSimDesktop desk({640, 480}, CRect(100, 50, 200, 130), pic.get());
    desk.SetOffset(10, 20);
    struct Case {
        CRect rc;
        bool some;
        CRect expected; // the part of the screen returned
    };
    const Case cases[] = {
        {CRect(90, 40, 210, 140), true, CRect(90, 40, 210, 140)},
        {CRect(-30, -10, 120, 60), true, CRect(0, 0, 120, 60)},
        {CRect(600, 400, 700, 500), true, CRect(600, 400, 640, 480)},
        {CRect(700, 0, 800, 10), false, {}}, // wholly beyond the right edge
        {CRect(-50, 0, -10, 10), false, {}}, // wholly left of the screen
        {CRect(10, 10, 10, 20), false, {}},  // empty
    };
    for (const Case& c : cases) {
        auto bmp = desk.Grab(c.rc);
        ASSERT_EQ(bmp != nullptr, c.some);
        if (!bmp)
            continue;
        ASSERT_EQ(bmp->GetWidth(), c.expected.Width());
        ASSERT_EQ(bmp->GetHeight(), c.expected.Height());
        for (std::int64_t y = 0; y < bmp->GetHeight(); ++y)
            for (std::int64_t x = 0; x < bmp->GetWidth(); ++x)
                ASSERT_EQ(At(*bmp, x, y), desk.ScreenPixel(c.expected.left + x, c.expected.top + y));
    }
    // Inside the window: the picture at the offset; outside: the desktop.
    EXPECT_EQ(desk.ScreenPixel(100, 50), pic->GetPixel(10, 20));
    EXPECT_EQ(desk.ScreenPixel(199, 129), pic->GetPixel(109, 99));
    EXPECT_EQ(desk.ScreenPixel(99, 50), CSimDesktop::DesktopPixel(99, 50));
    EXPECT_EQ(desk.ScreenPixel(200, 129), CSimDesktop::DesktopPixel(200, 129));
}

TEST(SimDesktop, DragsMoveTheMapOneToOneAndStopAtItsEdges)
{
    auto pic = Numbered();
    CSimDesktop desk({640, 480}, CRect(100, 50, 200, 130), pic.get());
    auto drag = [&](int x0, int y0, int x1, int y1) {
        desk.MoveTo(x0, y0);
        desk.LeftButtonDown();
        desk.MoveTo(x1, y1);
        desk.LeftButtonUp();
    };
    drag(180, 100, 110, 90); // left by 70, up by 10: the map shows what lies right and below
    EXPECT_EQ(desk.GetOffsetX(), 70);
    EXPECT_EQ(desk.GetOffsetY(), 10);
    drag(190, 60, 110, 60); // 80 more: still short of the picture's right edge (300 - 100 = 200)
    EXPECT_EQ(desk.GetOffsetX(), 150);
    drag(190, 60, 110, 120);
    EXPECT_EQ(desk.GetOffsetX(), 200); // stopped at the edge
    EXPECT_EQ(desk.GetOffsetY(), 0);
    // A press outside the window drags nothing.
    drag(50, 60, 10, 60);
    EXPECT_EQ(desk.GetOffsetX(), 200);
    EXPECT_EQ(desk.GetDragCount(), 3);

    // Without clamping the map goes on and the window shows the viewer's background.
    desk.SetClamping(false);
    desk.SetBackground(0x00ABCDEF);
    drag(190, 60, 110, 60);
    EXPECT_EQ(desk.GetOffsetX(), 280);
    EXPECT_EQ(desk.ScreenPixel(119, 60), pic->GetPixel(299, 10));
    EXPECT_EQ(desk.ScreenPixel(120, 60), 0x00ABCDEFu);
    auto bmp = desk.Grab(CRect(100, 50, 200, 130));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(At(*bmp, 20, 10), 0x00ABCDEFu);
    EXPECT_EQ(At(*bmp, 19, 10), pic->GetPixel(299, 10));
}

TEST(SimDesktop, SlippingAndLostDrags)
{
    auto pic = Numbered();
    CSimDesktop desk({640, 480}, CRect(0, 0, 100, 100), pic.get());
    desk.SetDragFault(0, {1, false});
    desk.SetDragFault(1, {0, true});
    desk.SetDragFault(2, {-2, false});
    auto drag = [&](int dx, int dy) {
        desk.MoveTo(50, 50);
        desk.LeftButtonDown();
        desk.MoveTo(50 + dx, 50 + dy);
        desk.LeftButtonUp();
    };
    drag(-30, -20); // slips one pixel further along both axes
    EXPECT_EQ(desk.GetOffsetX(), 31);
    EXPECT_EQ(desk.GetOffsetY(), 21);
    drag(-30, 0); // lost
    EXPECT_EQ(desk.GetOffsetX(), 31);
    drag(-30, 0); // falls two pixels short
    EXPECT_EQ(desk.GetOffsetX(), 59);
    EXPECT_EQ(desk.GetOffsetY(), 21);
    drag(-30, 0);
    EXPECT_EQ(desk.GetOffsetX(), 89);
    EXPECT_EQ(desk.GetDragCount(), 4);

    // Astray across the drag: a horizontal drag that also moves the map 5 up.
    desk.SetDragFault(4, {0, false, 0, -5});
    drag(30, 0);
    EXPECT_EQ(desk.GetOffsetX(), 59);
    EXPECT_EQ(desk.GetOffsetY(), 16);
}

TEST(SimDesktop, TilesLoadAWhileAfterEachDragAndAPopupCoversOneGrab)
{
    auto pic = Numbered();
    std::uint64_t now = 0;
    CSimDesktop desk({640, 480}, CRect(10, 10, 110, 110), pic.get());
    desk.SetClock([&] { return now; });
    desk.SetTileLoading({32, 100, 300, 0x00ABCDEF});
    auto shows = [&](const CScreenBitmap& bmp, int x, int y) { return At(bmp, x, y) != 0x00ABCDEFu; };
    // Before any drag everything is there.
    auto first = desk.Grab(CRect(10, 10, 110, 110));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_TRUE(shows(*first, x, y));
    first.reset();

    desk.MoveTo(60, 60);
    desk.LeftButtonDown();
    desk.MoveTo(40, 60);
    desk.LeftButtonUp();
    // Each 32-pixel tile of the map is blank from the drag until a time of its own, then stays.
    for (now = 0; now <= 320; now += 20) {
        auto bmp = desk.Grab(CRect(10, 10, 110, 110));
        int blank = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                blank += !shows(*bmp, x, y);
                // Whole tiles at a time: a pixel shows exactly when the first pixel of its tile does.
                const int tx = (20 + x) / 32 * 32 - 20, ty = y / 32 * 32;
                ASSERT_EQ(shows(*bmp, x, y), shows(*bmp, std::max(tx, 0), ty)) << x << "," << y << " at " << now;
                if (shows(*bmp, x, y))
                    ASSERT_EQ(At(*bmp, x, y), pic->GetPixel(20 + x, y));
            }
        if (now < 100)
            EXPECT_EQ(blank, 100 * 100) << now;
        if (now > 300)
            EXPECT_EQ(blank, 0) << now;
        if (now == 200)
            EXPECT_TRUE(blank > 0 && blank < 100 * 100);
    }

    // The popup covers grab number 7 only, and only where it is on the screen.
    desk.SetPopup(desk.GetGrabCount() + 1, CRect(0, 0, 30, 20), 0x00123456);
    auto a = desk.Grab(CRect(0, 0, 60, 60));
    auto b = desk.Grab(CRect(0, 0, 60, 60));
    auto c = desk.Grab(CRect(0, 0, 60, 60));
    EXPECT_EQ(At(*a, 15, 15), pic->GetPixel(25, 5));
    EXPECT_EQ(At(*b, 15, 15), 0x00123456u);
    EXPECT_EQ(At(*b, 29, 19), 0x00123456u);
    EXPECT_EQ(At(*b, 30, 19), pic->GetPixel(40, 9));
    EXPECT_EQ(At(*c, 15, 15), pic->GetPixel(25, 5));
}

TEST(SimDesktop, AFlatPatchHidesThePicture)
{
    auto pic = Numbered();
    const CFlatPatchPicture sea(pic.get(), 50, 20, 120, 40, 0x00102030);
    std::uint32_t row[300];
    for (int y : {19, 20, 39, 40}) {
        sea.ReadRow(0, y, 300, row);
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(row[x], x >= 50 && x < 120 && y >= 20 && y < 40 ? 0x00102030u : pic->GetPixel(x, y)) << x;
    }
}

// A map that glides on after a quick drag, by the law of the common web-map libraries: 200 ms
// times the pointer's speed over the last 100 ms before the release, less 10 pixels; none at
// 0.05 pixels per millisecond or less, so none after the pointer held still for 100 ms, whether
// the time passed or the release was held (SetReleaseHold).
TEST(SimDesktop, AQuickDragGlidesOnByItsSpeedAndAHeldOneDoesNot)
{
    const CPatternMapPicture pic(20000, 4000, {{10, 20, 30, 0}, {200, 100, 50, 0}});
    struct Step {
        std::uint64_t at; // ms
        int dx;           // pointer, from the press
    };
    struct Case {
        const char* name;
        std::vector<Step> moves;
        std::uint64_t release;
        std::int64_t glide; // pixels the map goes on, to the right of the map
        int hold = 0;       // the pointer's release hold, ms: counted as time before the release
    };
    const Case cases[] = {
        {"all at one instant", {{0, -300}}, 0, 590}, // 3 px/ms: (3 - 0.05) * 200
        {"over 300 ms, steady", {{100, -100}, {200, -200}, {300, -300}}, 300, 190},
        {"the last 100 ms count", {{50, -100}, {150, -400}}, 200, 590},
        {"held 50 ms: the move before still counts", {{50, -100}, {150, -200}}, 200, 190},
        {"held 100 ms", {{50, -100}, {150, -200}}, 250, 0},
        {"held long", {{10, -300}}, 1000, 0},
        {"too slow", {{100, -2}, {200, -4}, {300, -5}}, 300, 0},
        {"just fast enough", {{100, -6}}, 100, 2}, // 0.06 px/ms
        {"all at one instant, held 50 ms by the pointer", {{0, -300}}, 0, 590, 50},
        {"all at one instant, held 100 ms by the pointer", {{0, -300}}, 0, 0, 100},
        {"a release hold of 100 ms", {{50, -100}, {150, -400}}, 150, 0, 100},
        {"a release hold of 50 ms", {{50, -100}, {150, -200}}, 150, 190, 50},
        {"the still hold after a drag at one instant", {{0, -300}}, 0, 0, int(kStillReleaseHold.count())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t now = 1000;
        CSimDesktop desk({1000, 800}, CRect(0, 0, 800, 600), &pic);
        desk.SetClock([&] { return now; });
        desk.SetGlide(GlideLaw{});
        desk.SetReleaseHold(std::chrono::milliseconds(c.hold));
        desk.SetOffset(5000, 100);
        desk.MoveTo(600, 300);
        desk.LeftButtonDown();
        for (const Step& m : c.moves) {
            now = 1000 + m.at;
            desk.MoveTo(600 + m.dx, 300);
        }
        now = 1000 + c.release;
        desk.LeftButtonUp();
        const std::int64_t dragged = 5000 - c.moves.back().dx;
        EXPECT_EQ(desk.GetGlideCount(), c.glide > 0 ? 1 : 0);
        EXPECT_EQ(desk.GetOffsetX(), dragged); // the glide has not begun
        now += 1000;
        EXPECT_EQ(desk.GetOffsetX(), dragged + c.glide);
        EXPECT_EQ(desk.GetOffsetY(), 100);
        EXPECT_FALSE(desk.IsGliding());
    }
}

TEST(SimDesktop, AGlideTakesItsTimeStopsAtTheEdgeOrAPressAndCanBeForced)
{
    const CPatternMapPicture pic(5000, 3000, {{10, 20, 30, 0}, {200, 100, 50, 0}});
    std::uint64_t now = 0;
    CSimDesktop desk({1000, 800}, CRect(0, 0, 800, 600), &pic);
    desk.SetClock([&] { return now; });
    desk.SetGlide(GlideLaw{});
    const auto drag = [&](int dx, int dy) {
        desk.MoveTo(400, 300);
        desk.LeftButtonDown();
        desk.MoveTo(400 + dx, 300 + dy);
        desk.LeftButtonUp();
    };

    // 300 pixels at an instant: 590 more over 500 ms, slowing down (cubic ease-out), diagonal
    // drags along their own line.
    desk.SetOffset(1000, 1000);
    drag(-300, 0);
    std::vector<std::int64_t> seen;
    for (now = 0; now <= 600; now += 100) {
        seen.push_back(desk.GetOffsetX());
        EXPECT_EQ(desk.IsGliding(), now < 500) << now;
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1300, 1588, 1763, 1852, 1885, 1890, 1890}));
    EXPECT_EQ(desk.GetOffsetY(), 1000);
    // A grab shows the map where the glide has it.
    now = 1000;
    desk.SetOffset(1000, 1000);
    drag(-300, 0);
    now += 200;
    auto bmp = desk.Grab(CRect(0, 0, 800, 600));
    ASSERT_TRUE(bmp);
    EXPECT_EQ(At(*bmp, 0, 0), pic.GetPixel(desk.GetOffsetX(), 1000));
    EXPECT_EQ(desk.GetOffsetX(), 1763);

    // A press stops it where it is; the drag then goes from there.
    now += 50;
    const std::int64_t at = desk.GetOffsetX();
    desk.MoveTo(400, 300);
    desk.LeftButtonDown();
    now += 500;
    EXPECT_EQ(desk.GetOffsetX(), at);
    desk.LeftButtonUp();
    EXPECT_EQ(desk.GetOffsetX(), at);

    // The map's edge stops it early; without the edge it goes on.
    desk.SetOffset(4000, 2000);
    drag(0, -200);
    now += 1000;
    EXPECT_EQ(desk.GetOffsetY(), 3000 - 600);
    desk.SetClamping(false);
    desk.SetOffset(4000, 2000);
    drag(0, -200);
    now += 1000;
    EXPECT_EQ(desk.GetOffsetY(), 2000 + 200 + 390);

    // Further than the whole window: three times the law.
    desk.SetClamping(true);
    desk.SetGlide(GlideLaw{.scale = 3});
    desk.SetOffset(0, 0);
    drag(-300, 0);
    now += 1000;
    EXPECT_EQ(desk.GetOffsetX(), 300 + 3 * 590);

    // Every drag glides, a held one too, by the same distance along the drag.
    desk.SetGlide(GlideLaw{.everyDrag = 500});
    const int before = desk.GetGlideCount();
    desk.SetOffset(2000, 1000);
    desk.MoveTo(400, 300);
    desk.LeftButtonDown();
    desk.MoveTo(100, 300);
    now += 2000; // held
    desk.SetReleaseHold(kStillReleaseHold);
    desk.LeftButtonUp();
    desk.SetReleaseHold(std::chrono::milliseconds(0));
    now += 1000;
    EXPECT_EQ(desk.GetOffsetX(), 2000 + 300 + 500);
    EXPECT_EQ(desk.GetGlideCount(), before + 1);
    // A drag the map program misses does not glide.
    desk.SetDragFault(desk.GetDragCount(), {0, true});
    drag(-300, 0);
    now += 1000;
    EXPECT_EQ(desk.GetOffsetX(), 2800);
    EXPECT_EQ(desk.GetGlideCount(), before + 1);
}

// Controls over the map while the pointer moves over the window: buttons at the sides and the
// bottom, scroll bars along the right and bottom edges, all fading out a while after the last
// motion over the window.
TEST(SimDesktop, HoverControlsShowWithThePointersMotionAndFadeAfter)
{
    const CPatternMapPicture pic(3000, 2000, {{10, 20, 30, 0}, {200, 100, 50, 0}, {90, 180, 60, 0}});
    std::uint64_t now = 0;
    const CRect window(100, 50, 900, 650);
    CSimDesktop desk({1000, 800}, window, &pic);
    desk.SetClock([&] { return now; });
    desk.SetHoverControls(HoverControls{.shownMs = 1000, .fadeMs = 400});
    desk.SetOffset(1000, 700);
    // Pixels of the window that differ from the map.
    const auto covered = [&](std::vector<std::pair<int, int>>* where = nullptr) {
        auto bmp = desk.Grab(window);
        int n = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (At(*bmp, x, y) != pic.GetPixel(1000 + x, 700 + y)) {
                    ++n;
                    if (where)
                        where->emplace_back(x, y);
                }
        return n;
    };
    EXPECT_EQ(covered(), 0);
    desk.MoveTo(50, 50); // outside the window: no motion over it
    EXPECT_EQ(covered(), 0);
    EXPECT_FALSE(desk.AreHoverControlsShown());

    desk.MoveTo(500, 300);
    now = 900;
    std::vector<std::pair<int, int>> where;
    const int shown = covered(&where);
    EXPECT_TRUE(desk.AreHoverControlsShown());
    // Four buttons of 44 x 44 and two bars 10 wide, in small patches and at the edges only.
    EXPECT_GT(shown, 4 * 44 * 44);
    EXPECT_LT(shown, 4 * 44 * 44 + 10 * (800 + 600));
    for (const auto& [x, y] : where) {
        const bool edge = x >= 790 || y >= 590;
        const bool side = (x < 12 + 44 || x >= 790 - 12 - 44) && y >= 278 && y < 322;
        const bool bottom = y >= 590 - 12 - 44 && x >= 400 - 6 - 44 && x < 400 + 6 + 44;
        ASSERT_TRUE(edge || side || bottom) << x << "," << y;
    }
    // Fading: half the map, half the control (a button's glyph); then gone.
    now = 1200;
    auto half = desk.Grab(window);
    EXPECT_NE(At(*half, 30, 300), pic.GetPixel(1030, 1000));
    EXPECT_NE(At(*half, 30, 300), 0x00F0F0F0u);
    now = 1400;
    EXPECT_EQ(covered(), 0);
    EXPECT_FALSE(desk.AreHoverControlsShown());
    // Motion again shows them again, as long after it as before.
    desk.MoveTo(510, 300);
    now = 2300;
    EXPECT_EQ(covered(), shown);
    now = 2800;
    EXPECT_EQ(covered(), 0);

    // The scroll bars tell where the map is: their pixels change when it moves.
    desk.MoveTo(500, 300);
    auto a = desk.Grab(CRect(890, 50, 900, 640));
    desk.SetOffset(1000, 1300);
    auto b = desk.Grab(CRect(890, 50, 900, 640));
    int differ = 0;
    for (int y = 0; y < 590; ++y)
        differ += At(*a, 5, y) != At(*b, 5, y);
    EXPECT_GT(differ, 100);
}

TEST(SimTimer, FiresOnceInOrderAndReArmingReplaces)
{
    CSimTimer timer;
    std::vector<int> fired;
    timer.SetHandler([&](int id) { fired.push_back(id); });
    timer.SetTimer(1, 500);
    timer.SetTimer(2, 100);
    timer.SetTimer(1, 50); // replaces the 500
    EXPECT_EQ(timer.GetPendingCount(), 2);
    EXPECT_TRUE(timer.FireNext());
    EXPECT_EQ(timer.GetNow(), 50u);
    EXPECT_TRUE(timer.FireNext());
    EXPECT_EQ(timer.GetNow(), 100u);
    EXPECT_FALSE(timer.FireNext());
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    timer.SetTimer(3, 0);
    timer.KillTimer(3);
    EXPECT_FALSE(timer.IsArmed(3));
    EXPECT_EQ(timer.RunUntilIdle(), 0);
    EXPECT_EQ(timer.GetLastInterval(1), 50u);
}

} // namespace
