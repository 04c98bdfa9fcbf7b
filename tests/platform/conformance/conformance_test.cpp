// The screen and pointer conformance suite: whatever the desktop (simulated, X11, sway, GNOME,
// KWin), the program's backend grabs rectangles exact to the pixel, clipped at the screen's
// edges, and its drags move a real map program's map by exactly the distance dragged, there and
// back; and the backend hands the capture its timer and a clock that runs with the time. CTest runs
// the same tests once on each desktop it can start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "desktopsession.h"
#include "drag.h"
#include "mapscreen.h"
#include "testdesktop.h"

using desktoptest::LocateMap;
using desktoptest::Shows;
using desktoptest::WaitFor;

namespace {

constexpr int kMapW = 3000, kMapH = 2000;

CRect Intersect(const CRect& a, const CRect& b)
{
    return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
}

// The desktop with the map shown and the backend started; where the map stands.
struct Scene {
    std::unique_ptr<ITestDesktop> desktop = MakeTestDesktop();
    CPatternMapPicture picture{kMapW, kMapH, desktoptest::MapColours(), 7, 16};
    IPlatformBackend* pBackend = nullptr;
    IScreen* pScreen = nullptr;
    IPointer* pPointer = nullptr;
    ScreenSize size;
    CRect area;
    std::int64_t ox = 0, oy = 0;

    // False, with the failure added, when the backend does not start or the map does not show.
    ::testing::AssertionResult Set()
    {
        desktop->ShowMap(picture);
        pBackend = desktop->StartBackend();
        if (!pBackend)
            return ::testing::AssertionFailure() << "the backend did not start";
        const CapturePlatform platform = pBackend->GetCapturePlatform();
        pScreen = platform.pScreen;
        pPointer = platform.pPointer;
        if (!pScreen || !pPointer)
            return ::testing::AssertionFailure() << "the started backend has no screen or no pointer";
        size = pScreen->GetScreenSize();
        area = desktop->GetMapArea(size);
        if (WaitFor([&] { return LocateMap(*pScreen, picture, area, ox, oy); }, std::chrono::seconds(20)))
            return ::testing::AssertionSuccess();
        const std::string shot = desktoptest::TempPath("no-map.png");
        desktoptest::SaveScreen(*pScreen, shot);
        return ::testing::AssertionFailure() << "the map program does not show the map; the screen is in " << shot;
    }
};

} // namespace

TEST(ScreenAndPointer, GrabsAreExactToThePixelAndClippedAtTheScreensEdges)
{
    Scene scene;
    ASSERT_TRUE(scene.Set());
    IScreen& screen = *scene.pScreen;
    const int W = scene.size.cx, H = scene.size.cy;
    EXPECT_EQ(W, scene.desktop->GetSessionSize().cx);
    EXPECT_EQ(H, scene.desktop->GetSessionSize().cy);

    // The whole screen, one pixel, odd sizes, and rectangles that the edges clip.
    struct GrabCase {
        CRect asked;
        CRect got;
    };
    const GrabCase grabs[] = {
        {CRect(0, 0, W, H), CRect(0, 0, W, H)},
        {CRect(101, 37, 102, 38), CRect(101, 37, 102, 38)},
        {CRect(333, 211, 1031, 219), CRect(333, 211, 1031, 219)},
        {CRect(-20, -30, 70, 40), CRect(0, 0, 70, 40)},
        {CRect(W - 80, H - 100, W + 120, H + 100), CRect(W - 80, H - 100, W, H)},
    };
    for (const GrabCase& g : grabs) {
        SCOPED_TRACE(testing::Message() << g.asked.left << "," << g.asked.top << "," << g.asked.right << ","
                                        << g.asked.bottom);
        auto bitmap = scene.desktop->Grab(screen, g.asked);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->GetWidth(), g.got.Width());
        EXPECT_EQ(bitmap->GetHeight(), g.got.Height());
        if (bitmap->GetWidth() != g.got.Width() || bitmap->GetHeight() != g.got.Height())
            continue;
        // The map where it covers the grab, pixel for pixel; all of it as the desktop shows it.
        const CRect seen = Intersect(g.got, scene.area);
        if (!seen.IsRectEmpty()) {
            EXPECT_TRUE(desktoptest::BitmapShowsAt(*bitmap, g.got, seen, scene.picture, scene.ox, scene.oy));
        }
        if (IScreen* pOwn = scene.desktop->GetOwnView()) {
            auto own = pOwn->Grab(g.got);
            ASSERT_TRUE(own);
            EXPECT_TRUE(desktoptest::SamePixels(*bitmap, *own)) << "not what the desktop shows";
        }
    }
    EXPECT_FALSE(screen.Grab(CRect(W + 20, 0, W + 120, 100))) << "wholly off the screen";
    EXPECT_FALSE(screen.Grab(CRect(10, 10, 10, 50))) << "empty";
}

TEST(ScreenAndPointer, DragsThereAndBackMoveTheMapByExactlyTheirLength)
{
    Scene scene;
    ASSERT_TRUE(scene.Set());
    IScreen& screen = *scene.pScreen;
    const int cx = scene.size.cx / 2, cy = scene.size.cy / 2;
    // Where the map is looked for after each drag: inside whatever it covers, away from the edges.
    const CRect inner = Intersect(CRect(200, 150, scene.size.cx - 200, scene.size.cy - 150), scene.area);
    std::int64_t ox = scene.ox, oy = scene.oy;
    const std::pair<int, int> moves[] = {{-300, -200}, {300, 200}, {-517, 3}, {1, -1}, {516, 197}};
    for (const auto& [dx, dy] : moves) {
        desktoptest::Drag(*scene.pPointer, cx, cy, cx + dx, cy + dy);
        ox += dx;
        oy += dy;
        if (WaitFor([&] { return Shows(screen, inner, scene.picture, inner.left - ox, inner.top - oy); }))
            continue;
        // Told where the map went; the drags after it go on from there.
        std::int64_t x = 0, y = 0;
        const bool bFound = LocateMap(screen, scene.picture, scene.area, x, y);
        const std::string shot = desktoptest::TempPath("after-drag.png");
        desktoptest::SaveScreen(screen, shot);
        ADD_FAILURE() << "after a drag by " << dx << "," << dy << " the map stands "
                      << (bFound ? "at " + std::to_string(x) + "," + std::to_string(y) : "nowhere in sight")
                      << ", not at " << ox << "," << oy << "; the screen is in " << shot;
        if (!bFound)
            break;
        ox = x;
        oy = y;
    }
}

// What the capture gets besides the screen and the pointer: the main window's timer, and a clock
// that counts the time that passes, by which it waits for the map to settle and tells the
// progress panel's times. The simulated desktop's clock is its timer's, which the test drives.
TEST(ScreenAndPointer, TheBackendHandsTheCaptureItsTimerAndAClockOfTheTimeThatPasses)
{
    std::unique_ptr<ITestDesktop> desktop = MakeTestDesktop();
    IPlatformBackend* pBackend = desktop->StartBackend();
    ASSERT_TRUE(pBackend);
    const CapturePlatform platform = pBackend->GetCapturePlatform();
    EXPECT_TRUE(platform.pTimer);
    ASSERT_TRUE(platform.pClock);
    if (!desktop->HasRealTime())
        return;
    const std::uint64_t before = platform.pClock->NowMs();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint64_t told = platform.pClock->NowMs() - before;
    const auto passed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(double(told), double(passed), 20.0) << "the clock told " << told << " ms of " << passed << " ms";
}
