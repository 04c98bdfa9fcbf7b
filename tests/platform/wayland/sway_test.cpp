// The wlroots services on a real compositor: a headless sway with imv-wayland as the map program.
// Grabs come back exact to the pixel, drags move imv's map by exactly the distance dragged,
// hotkeys bound through sway's IPC fire while imv has the focus (keys typed through the
// compositor's virtual keyboard), and a whole automatic capture started by such a hotkey gives the
// map.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/tilmakappcore.h"
#include "platform/qt/qtsocketpump.h"
#include "platform/wayland/swayhotkeys.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrpointer.h"
#include "platform/wayland/wlrscreen.h"
#include "swaycapture.h"
#include "swaytesting.h"

using swaytest::Connect;
using swaytest::Drag;
using swaytest::MapColours;
using swaytest::PumpUntil;
using swaytest::Shows;
using swaytest::WaitFor;

namespace {

constexpr int kMapW = 3000, kMapH = 2000;

} // namespace

TEST(Sway, GrabsArePixelExactAndDragsMoveTheMapByTheDistanceDragged)
{
    auto connection = Connect();
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->GetScreencopy() && connection->GetVirtualPointer());
    CWlrScreen screen(connection);
    CWlrPointer pointer(connection);
    const ScreenSize size = screen.GetScreenSize();
    EXPECT_EQ(size.cx, 1280);
    EXPECT_EQ(size.cy, 800);

    CPatternMapPicture picture(kMapW, kMapH, MapColours(), 7, 16);
    swaytest::Imv imv(picture);
    std::int64_t ox = 0, oy = 0;
    if (!WaitFor([&] { return imv.Locate(screen, picture, size, ox, oy); })) {
        swaytest::SaveScreen(screen, swaytest::TempPath("no-map.png"));
        FAIL() << "imv does not show the map; the screen is in " << swaytest::TempPath("no-map.png");
    }

    // Rectangles of every shape, and ones the screen's edges clip.
    struct GrabCase {
        CRect asked;
        CRect got;
    };
    const GrabCase grabs[] = {
        {CRect(0, 0, 1280, 800), CRect(0, 0, 1280, 800)},           {CRect(101, 37, 102, 38), CRect(101, 37, 102, 38)},
        {CRect(333, 211, 1031, 219), CRect(333, 211, 1031, 219)},   {CRect(-20, -30, 70, 40), CRect(0, 0, 70, 40)},
        {CRect(1200, 700, 1400, 900), CRect(1200, 700, 1280, 800)},
    };
    for (const GrabCase& g : grabs) {
        auto bitmap = screen.Grab(g.asked);
        ASSERT_TRUE(bitmap) << g.asked.left << "," << g.asked.top;
        EXPECT_EQ(bitmap->GetWidth(), g.got.Width());
        EXPECT_EQ(bitmap->GetHeight(), g.got.Height());
        EXPECT_TRUE(Shows(screen, g.got, picture, g.got.left - ox, g.got.top - oy)) << g.asked.left;
    }
    EXPECT_FALSE(screen.Grab(CRect(1300, 0, 1400, 100))) << "wholly off the screen";
    EXPECT_FALSE(screen.Grab(CRect(10, 10, 10, 50))) << "empty";

    // Drags there and back, each moving the map by exactly its length.
    const std::pair<int, int> moves[] = {{-300, -200}, {300, 200}, {-517, 3}, {1, -1}, {516, 197}};
    for (const auto& [dx, dy] : moves) {
        Drag(pointer, 640, 400, 640 + dx, 400 + dy);
        ox += dx;
        oy += dy;
        EXPECT_TRUE(WaitFor([&] { return Shows(screen, CRect(200, 150, 1080, 650), picture, 200 - ox, 150 - oy); }))
            << "after a drag by " << dx << "," << dy;
    }
}

TEST(Sway, HotKeysAreSwayBindingsHeardWhileTheMapProgramHasTheFocus)
{
    auto service = CSwayHotKeyService::Create(std::getenv("SWAYSOCK"));
    ASSERT_TRUE(service);
    std::vector<int> fired;
    service->SetHandler([&](int id) { fired.push_back(id); });
    CQtSocketPump pump(*service);

    CPatternMapPicture picture(400, 300, MapColours());
    swaytest::Imv imv(picture); // a native window with the keyboard focus

    struct KeyCase {
        int id, modifiers, vk;
        std::vector<std::string> wtype;
    };
    const KeyCase keys[] = {
        {AUTOSTART, 0, 0x78, {"wtype", "-k", "F9"}},
        {CAPDIR_RIGHT, MOD_CONTROL, 0x27, {"wtype", "-M", "ctrl", "-k", "Right", "-m", "ctrl"}},
        {SNAP, MOD_ALT | MOD_SHIFT, 0x53, {"wtype", "-M", "alt", "-M", "shift", "-k", "s", "-m", "shift", "-m", "alt"}},
    };
    for (const KeyCase& k : keys)
        ASSERT_EQ(service->RegisterHotKey(k.id, k.modifiers, k.vk), 1) << k.id;
    EXPECT_EQ(service->RegisterHotKey(AUTOSTART, 0, 0x79), 0) << "an id registered already";
    EXPECT_EQ(service->RegisterHotKey(STEP, 0, 0), 0) << "no key";
    EXPECT_EQ(service->RegisterHotKey(STEP, MOD_CONTROL | MOD_SHIFT, 0x7B), 0) << "the user's own key";

    for (const KeyCase& k : keys) {
        fired.clear();
        ASSERT_EQ(swaytest::Run(k.wtype), 0);
        EXPECT_TRUE(PumpUntil([&] { return !fired.empty(); })) << k.id;
        EXPECT_EQ(fired, std::vector<int>{k.id});
    }
    // The same key without its modifier is no hotkey.
    fired.clear();
    ASSERT_EQ(swaytest::Run({"wtype", "-k", "Right"}), 0);

    // A released key is sway's no longer: typing it fires nothing, and the others still fire.
    service->UnregisterHotKey(AUTOSTART);
    ASSERT_EQ(swaytest::Run({"wtype", "-k", "F9"}), 0);
    ASSERT_EQ(swaytest::Run({"wtype", "-M", "ctrl", "-k", "Right", "-m", "ctrl"}), 0);
    EXPECT_TRUE(PumpUntil([&] { return !fired.empty(); }));
    EXPECT_EQ(fired, std::vector<int>{CAPDIR_RIGHT});
}

TEST(Sway, AutomaticCaptureStartedByAHotkeyGivesTheMap)
{
    auto connection = Connect();
    ASSERT_TRUE(connection);
    CWlrScreen screen(connection);
    CWlrPointer pointer(connection);
    CPatternMapPicture picture(kMapW, kMapH, MapColours(), 5, 16);
    swaytest::Imv imv(picture);
    std::int64_t ox = 0, oy = 0;
    ASSERT_TRUE(WaitFor([&] { return imv.Locate(screen, picture, screen.GetScreenSize(), ox, oy); }))
        << "imv does not show the map";

    // Four columns of tiles (steps of 960, the last short) and four rows. The user drags the
    // map's top-left corner into the region's and presses the automatic-start hotkey.
    const CRect region(40, 40, 1240, 760);
    swaytest::DragCornerToRegion(screen, pointer, picture, region, ox, oy);
    if (HasFatalFailure())
        return;
    swaytest::CaptureTheWholeMap(screen, pointer, picture, region);
}
