// The wlroots services on a scaled output (a headless sway of its own, at 1600 x 1000 pixels and
// scale 2, as HiDPI laptops run it; some tests turn it to 1.5 or by 90 degrees for a while). The
// program measures the screen in the output's pixels, the pixels a grab gives; drags are given in
// the same pixels.
//
// What imv does there, which the expectations follow: at scale 2 it draws the picture at 100 % in
// the output's pixels (one map pixel, one screen pixel), centred in whatever size it believed its
// window had when it first drew (so not always in the middle), and it pans by whole units of the
// compositor, two pixels each: a drag of an odd number of pixels moves its map by one pixel less.
// At 1.5 the compositor shrinks imv's picture (drawn for scale 2) to three quarters, so the screen
// never shows the map's own pixels; imv still pans by whole units, 1.5 pixels each, and a drag by
// a multiple of 3 pixels moves the picture on the screen by exactly that, so a capture whose steps
// are such multiples finds every seam where it planned it. An output turned by 90 degrees is
// refused, by the grabs and by the program at its start.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "capture/tilmakdoc.h"
#include "desktopsession.h"
#include "drag.h"
#include "imv.h"
#include "mapscreen.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrpointer.h"
#include "platform/wayland/wlrscreen.h"
#include "swaycapture.h"

using desktoptest::Drag;
using desktoptest::MapColours;
using desktoptest::Shows;
using desktoptest::WaitFor;
using swaytest::Connect;

namespace {

constexpr int kMapW = 3000, kMapH = 2000;

// The output as the fixture starts it.
constexpr const char* kMode = "1600x1000";
constexpr const char* kScale = "2";

// Sets the session's output and waits until a new connection sees it; the fixture's own setting
// comes back when the object goes, for the tests that run after.
class COutputSetting {
public:
    // pixels: the output's size as it then stands.
    COutputSetting(const std::string& mode, const std::string& scale, const std::string& transform, ScreenSize pixels)
    {
        Set(mode, scale, transform, pixels);
    }
    ~COutputSetting() { Set(kMode, kScale, "normal", {1600, 1000}); }
    COutputSetting(const COutputSetting&) = delete;
    COutputSetting& operator=(const COutputSetting&) = delete;

private:
    static void Set(const std::string& mode, const std::string& scale, const std::string& transform, ScreenSize pixels)
    {
        ASSERT_EQ(desktoptest::Run(
                      {"swaymsg", "-q", "output", "HEADLESS-1", "mode", mode, "scale", scale, "transform", transform}),
                  0);
        EXPECT_TRUE(WaitFor([&] {
            auto connection = CWaylandConnection::Open();
            return connection && connection->GetOutputWidth() == pixels.cx &&
                   connection->GetOutputHeight() == pixels.cy;
        })) << mode
            << " at " << scale;
    }
};

std::uint32_t PixelOf(const CScreenBitmap& bitmap, std::int64_t x, std::int64_t y)
{
    return reinterpret_cast<const std::uint32_t*>(bitmap.GetBits() + y * bitmap.GetStride())[x] & 0xFFFFFF;
}

// Whether rc of `after` shows what `before` showed shifted by (dx, dy), pixel for pixel.
bool ShowsShifted(const CScreenBitmap& after, const CScreenBitmap& before, const CRect& rc, int dx, int dy)
{
    for (std::int64_t y = rc.top; y < rc.bottom; ++y)
        for (std::int64_t x = rc.left; x < rc.right; ++x)
            if (PixelOf(after, x, y) != PixelOf(before, x - dx, y - dy))
                return false;
    return true;
}

// The whole screen once imv's map fills `middle` with its colours and the screen has stood still
// for half a second (imv may draw its first picture before it learns the scale, and again after);
// null when that does not come.
std::unique_ptr<CScreenBitmap> StillScreen(IScreen& screen, const CRect& middle)
{
    const ScreenSize size = screen.GetScreenSize();
    auto filled = [&](const CScreenBitmap& bitmap) {
        std::set<std::uint32_t> colours;
        for (std::int64_t y = middle.top; y < middle.bottom; y += 7)
            for (std::int64_t x = middle.left; x < middle.right; x += 7)
                colours.insert(PixelOf(bitmap, x, y));
        return colours.size() >= 20;
    };
    std::unique_ptr<CScreenBitmap> whole;
    const bool bStill = WaitFor([&] {
        auto first = screen.Grab(CRect(0, 0, size.cx, size.cy));
        if (!first || !filled(*first))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        whole = screen.Grab(CRect(0, 0, size.cx, size.cy));
        return whole && ShowsShifted(*whole, *first, CRect(0, 0, size.cx, size.cy), 0, 0);
    });
    return bStill ? std::move(whole) : nullptr;
}

} // namespace

TEST(SwayScaled, AtScale2GrabsArePixelExactAndDragsMoveTheMapByTheDistanceDragged)
{
    auto connection = Connect();
    ASSERT_TRUE(connection);
    CWlrScreen screen(connection);
    CWlrPointer pointer(connection);
    const ScreenSize size = screen.GetScreenSize();
    EXPECT_EQ(size.cx, 1600) << "the screen is measured in the output's pixels";
    EXPECT_EQ(size.cy, 1000);
    EXPECT_EQ(connection->GetWholeScale(), 2);

    CPatternMapPicture picture(kMapW, kMapH, MapColours(), 7, 16);
    desktoptest::Imv imv(picture);
    std::int64_t ox = 0, oy = 0;
    if (!imv.LocateSettled(screen, picture, ox, oy)) {
        desktoptest::SaveScreen(screen, desktoptest::TempPath("no-map-scaled.png"));
        FAIL() << "imv does not show the map; the screen is in " << desktoptest::TempPath("no-map-scaled.png");
    }

    // Edges on odd pixels, which lie inside one unit of the compositor, and ones the screen clips.
    struct GrabCase {
        CRect asked;
        CRect got;
    };
    const GrabCase grabs[] = {
        {CRect(0, 0, 1600, 1000), CRect(0, 0, 1600, 1000)},
        {CRect(101, 37, 102, 38), CRect(101, 37, 102, 38)},
        {CRect(100, 36, 101, 37), CRect(100, 36, 101, 37)},
        {CRect(333, 211, 1031, 219), CRect(333, 211, 1031, 219)},
        {CRect(-21, -31, 71, 41), CRect(0, 0, 71, 41)},
        {CRect(1501, 901, 1700, 1100), CRect(1501, 901, 1600, 1000)},
        {CRect(1599, 999, 1600, 1000), CRect(1599, 999, 1600, 1000)},
    };
    for (const GrabCase& g : grabs) {
        auto bitmap = screen.Grab(g.asked);
        ASSERT_TRUE(bitmap) << g.asked.left << "," << g.asked.top;
        EXPECT_EQ(bitmap->GetWidth(), g.got.Width()) << g.asked.left;
        EXPECT_EQ(bitmap->GetHeight(), g.got.Height()) << g.asked.left;
        EXPECT_TRUE(desktoptest::BitmapShows(*bitmap, picture, g.got.left - ox, g.got.top - oy))
            << g.asked.left << "," << g.asked.top;
    }
    EXPECT_FALSE(screen.Grab(CRect(1600, 0, 1700, 100))) << "wholly off the screen";

    // Drags there and back from the middle of the screen, on even and odd pixels: an even
    // distance moves the map by exactly as much, an odd one by one pixel less (imv's whole units).
    // imv's placement leaves little of the map right of the middle: the map still covers what is
    // looked at after each.
    struct DragCase {
        int dx, dy, movedX, movedY;
    };
    const DragCase drags[] = {
        {-300, -200, -300, -200}, {300, 200, 300, 200}, {418, 4, 418, 4},     {2, -2, 2, -2},
        {-416, -2, -416, -2},     {-101, 51, -100, 50}, {101, -51, 100, -50},
    };
    const CRect seen(201, 151, 1401, 851);
    for (const DragCase& d : drags) {
        Drag(pointer, 801, 499, 801 + d.dx, 499 + d.dy);
        ox += d.movedX;
        oy += d.movedY;
        if (!WaitFor([&] { return Shows(screen, seen, picture, seen.left - ox, seen.top - oy); })) {
            std::string where = "elsewhere";
            for (int ey = -3; ey <= 3; ++ey)
                for (int ex = -3; ex <= 3; ++ex)
                    if (Shows(screen, seen, picture, seen.left - ox - ex, seen.top - oy - ey))
                        where = std::to_string(d.movedX + ex) + "," + std::to_string(d.movedY + ey);
            ADD_FAILURE() << "a drag by " << d.dx << "," << d.dy << " moved the map by " << where;
            return;
        }
    }
}

TEST(SwayScaled, AtScale2AutomaticCaptureGivesTheMap)
{
    auto connection = Connect();
    ASSERT_TRUE(connection);
    CWlrScreen screen(connection);
    CWlrPointer pointer(connection);
    CPatternMapPicture picture(kMapW, kMapH, MapColours(), 5, 16);
    desktoptest::Imv imv(picture);
    std::int64_t ox = 0, oy = 0;
    if (!imv.LocateSettled(screen, picture, ox, oy)) {
        desktoptest::SaveScreen(screen, desktoptest::TempPath("no-map-scaled.png"));
        FAIL() << "imv does not show the map; the screen is in " << desktoptest::TempPath("no-map-scaled.png");
    }

    // Three columns and three rows of tiles. The region's left edge lies where imv can bring the
    // map's (imv moves it by two pixels at a time) and its width makes each step across an odd
    // number of pixels, which imv follows one pixel short: the capture must notice and make up.
    const int left = 40 + int((40 - ox) & 1), top = 40 + int((40 - oy) & 1);
    const CRect region(left, top, left + 1521, top + 920);
    swaytest::DragCornerToRegion(screen, pointer, picture, region, ox, oy);
    if (HasFatalFailure())
        return;
    swaytest::CaptureTheWholeMap(picture, region);
}

TEST(SwayScaled, AtScale1_5GrabsAreTheOutputsPixelsAndDragsByWholeUnitsMoveThemExactly)
{
    COutputSetting fractional("1500x960", "1.5", "normal", {1500, 960});
    auto connection = Connect();
    ASSERT_TRUE(connection);
    CWlrScreen screen(connection);
    CWlrPointer pointer(connection);
    const ScreenSize size = screen.GetScreenSize();
    EXPECT_EQ(size.cx, 1500);
    EXPECT_EQ(size.cy, 960);
    EXPECT_EQ(connection->GetLogicalWidth(), 1000);
    EXPECT_EQ(connection->GetWholeScale(), 0);

    CPatternMapPicture picture(kMapW, kMapH, MapColours(), 7, 16);
    desktoptest::Imv imv(picture);
    // The middle and the drags keep each compared pixel on the screen and on the map wherever imv
    // has put it.
    const CRect middle(460, 280, 1040, 680);
    std::unique_ptr<CScreenBitmap> whole = StillScreen(screen, middle);
    ASSERT_TRUE(whole) << "imv does not show the map";

    // Any rectangle is cut from the whole output's pixels, the same as a grab of the whole.
    for (const CRect& rc : {CRect(1, 1, 2, 2), CRect(333, 211, 1031, 219), CRect(1399, 883, 1500, 960),
                            CRect(7, 5, 400, 301), CRect(0, 0, 1500, 960)}) {
        auto bitmap = screen.Grab(rc);
        ASSERT_TRUE(bitmap) << rc.left << "," << rc.top;
        ASSERT_EQ(bitmap->GetWidth(), rc.Width());
        ASSERT_EQ(bitmap->GetHeight(), rc.Height());
        bool bSame = true;
        for (std::int64_t y = 0; y < rc.Height() && bSame; ++y)
            for (std::int64_t x = 0; x < rc.Width() && bSame; ++x)
                bSame = PixelOf(*bitmap, x, y) == PixelOf(*whole, rc.left + x, rc.top + y);
        EXPECT_TRUE(bSame) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }

    // Drags by multiples of 3 pixels, there and back: the picture on the screen moves by exactly
    // the distance dragged.
    const std::pair<int, int> drags[] = {{-300, -150}, {300, 150}, {-3, 6}, {3, -6}, {-453, 0}, {453, 0}};
    for (const auto& [dx, dy] : drags) {
        auto before = screen.Grab(CRect(0, 0, size.cx, size.cy));
        ASSERT_TRUE(before);
        Drag(pointer, 750, 480, 750 + dx, 480 + dy);
        std::unique_ptr<CScreenBitmap> after;
        if (!WaitFor([&] {
                after = screen.Grab(CRect(0, 0, size.cx, size.cy));
                return after && ShowsShifted(*after, *before, middle, dx, dy);
            })) {
            std::string moved = "elsewhere";
            for (int ey = -3; ey <= 3; ++ey)
                for (int ex = -3; ex <= 3; ++ex)
                    if (after && ShowsShifted(*after, *before, middle, dx + ex, dy + ey))
                        moved = std::to_string(dx + ex) + "," + std::to_string(dy + ey);
            ADD_FAILURE() << "a drag by " << dx << "," << dy << " moved the picture by " << moved;
            desktoptest::SaveScreen(screen, desktoptest::TempPath("after" + std::to_string(dx) + ".png"));
        }
    }
}

TEST(SwayScaled, AtScale1_5ACaptureWhoseStepsAreWholeUnitsVerifiesEverySeam)
{
    COutputSetting fractional("1500x960", "1.5", "normal", {1500, 960});
    auto connection = Connect();
    ASSERT_TRUE(connection);
    CWlrScreen screen(connection);
    CWlrPointer pointer(connection);
    CPatternMapPicture picture(kMapW, kMapH, MapColours(), 5, 16);
    desktoptest::Imv imv(picture);
    const CRect middle(460, 280, 1040, 680);
    ASSERT_TRUE(StillScreen(screen, middle)) << "imv does not show the map";

    // The map, shrunk to 2250 x 1500 pixels, with its top-left corner brought just above and
    // left of the region's by drags of whole units (3 pixels each 2): its edge, blended with the
    // black around it, stays outside the capture.
    auto edge = [&](bool bAcross) -> int {
        auto whole = StillScreen(screen, middle);
        if (!whole)
            return -1;
        for (int i = 0; i < (bAcross ? 1500 : 960); ++i)
            if (PixelOf(*whole, bAcross ? i : 750, bAcross ? 480 : i) != 0)
                return i;
        return -1;
    };
    int left = edge(true), top = edge(false);
    for (int attempt = 0; attempt < 3 && (left <= 0 || top <= 0); ++attempt) {
        Drag(pointer, 300, 300, 300 + (left <= 0 ? 450 : 0), 300 + (top <= 0 ? 300 : 0));
        left = edge(true);
        top = edge(false);
    }
    ASSERT_GT(left, 0);
    ASSERT_GT(top, 0);
    const int dx = (left <= 27 ? 0 : -3 * ((left - 27 + 2) / 3)), dy = (top <= 27 ? 0 : -3 * ((top - 27 + 2) / 3));
    if (dx || dy)
        Drag(pointer, 750, 480, 750 + dx, 480 + dy);
    ASSERT_TRUE(WaitFor([&] { return edge(true) == left + dx && edge(false) == top + dy; }))
        << "the map's corner does not stand at " << left + dx << "," << top + dy;

    // Steps of 1152 and 720 pixels, the last ones 360 and 201: all whole units.
    const CRect region(30, 30, 1470, 930);
    swaytest::Capture(region, 1800, 1101, [](const CTilmakDoc& doc) {
        const CaptureReport& report = doc.GetReport();
        EXPECT_EQ(report.GetTiles().size(), 4u);
        EXPECT_EQ(report.Count(SeamCheck::Verified), 3) << "corrected " << report.Count(SeamCheck::Corrected)
                                                        << ", unverified " << report.Count(SeamCheck::Unverified);
    });
}

TEST(SwayScaled, OnATurnedOutputGrabsAreRefusedAndTheProgramSaysToTurnItBack)
{
    COutputSetting turned(kMode, kScale, "90", {1000, 1600});
    auto connection = Connect();
    ASSERT_TRUE(connection);
    CWlrScreen screen(connection);
    EXPECT_FALSE(screen.Grab(CRect(0, 0, 1, 1)));
    EXPECT_FALSE(screen.Grab(CRect(100, 100, 300, 300))) << "a square would come back turned";

    // The program says so at its start, and ends once the user has closed the message; also where
    // an X server answers beside sway (XWayland, as sway runs by default), whose root window would
    // grab native map windows black: the way is the desktop's own, not forced, and no other way
    // takes its place.
    std::string folder = desktoptest::TempPath("program-XXXXXX");
    ASSERT_TRUE(mkdtemp(folder.data()));
    const std::string said = folder + "/stderr.txt";
    const std::string display = std::to_string(150 + getpid() % 100);
    const pid_t pid = desktoptest::Spawn(
        {"sh", "-c",
         "Xvfb :$3 -nolisten tcp >/dev/null 2>&1 & echo $! >\"$2/xvfb.pid\"; "
         "i=0; while [ ! -e /tmp/.X11-unix/X$3 ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; "
         "unset TILMAK_PLATFORM; export DISPLAY=:$3 XDG_CONFIG_HOME=\"$2\" XDG_STATE_HOME=\"$2\" LANG=zh_CN.UTF-8; "
         "exec \"$0\" 2>\"$1\"",
         TILMAK_EXE, said, folder, display});
    ASSERT_GT(pid, 0);
    auto saying = [&] {
        std::ifstream in(said);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(
        WaitFor([&] { return saying().find("请把它的方向设为正常") != std::string::npos; }, std::chrono::seconds(20)))
        << saying();
    EXPECT_TRUE(std::filesystem::exists("/tmp/.X11-unix/X" + display)) << "no X server beside sway for the test";
    int status = 0;
    const bool bEnded = WaitFor(
        [&] {
            desktoptest::Run({"wtype", "-k", "Return"});
            return waitpid(pid, &status, WNOHANG) == pid;
        },
        std::chrono::seconds(20));
    if (!bEnded) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(bEnded && WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream xvfb(folder + "/xvfb.pid");
    pid_t server = 0;
    if (xvfb >> server && server > 0)
        kill(server, SIGTERM);
    std::filesystem::remove_all(folder);
}
