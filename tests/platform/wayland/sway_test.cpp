// The wlroots services on a real compositor: a headless sway with imv-wayland as the map program.
// Hotkeys bound through sway's IPC fire while imv has the focus (keys typed through the
// compositor's virtual keyboard), and a whole automatic capture started by such a hotkey gives the
// map. (Grabs and drags there are the screen and pointer conformance suite's.)
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/tilmakappcore.h"
#include "desktopsession.h"
#include "imv.h"
#include "mapscreen.h"
#include "platform/qt/qtsocketpump.h"
#include "platform/wayland/swayhotkeys.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrpointer.h"
#include "platform/wayland/wlrscreen.h"
#include "swaycapture.h"

using desktoptest::MapColours;
using desktoptest::PumpUntil;
using desktoptest::WaitFor;
using swaytest::Connect;

namespace {

constexpr int kMapW = 3000, kMapH = 2000;

} // namespace

TEST(Sway, HotKeysAreSwayBindingsHeardWhileTheMapProgramHasTheFocus)
{
    auto service = CSwayHotKeyService::Create(std::getenv("SWAYSOCK"));
    ASSERT_TRUE(service);
    std::vector<int> fired;
    service->SetHandler([&](int id) { fired.push_back(id); });
    CQtSocketPump pump(*service);

    CPatternMapPicture picture(400, 300, MapColours());
    desktoptest::Imv imv(picture); // a native window with the keyboard focus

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
        ASSERT_EQ(desktoptest::Run(k.wtype), 0);
        EXPECT_TRUE(PumpUntil([&] { return !fired.empty(); })) << k.id;
        EXPECT_EQ(fired, std::vector<int>{k.id});
    }
    // The same key without its modifier is no hotkey.
    fired.clear();
    ASSERT_EQ(desktoptest::Run({"wtype", "-k", "Right"}), 0);

    // A released key is sway's no longer: typing it fires nothing, and the others still fire.
    service->UnregisterHotKey(AUTOSTART);
    ASSERT_EQ(desktoptest::Run({"wtype", "-k", "F9"}), 0);
    ASSERT_EQ(desktoptest::Run({"wtype", "-M", "ctrl", "-k", "Right", "-m", "ctrl"}), 0);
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
    desktoptest::Imv imv(picture);
    std::int64_t ox = 0, oy = 0;
    ASSERT_TRUE(WaitFor([&] { return imv.Locate(screen, picture, screen.GetScreenSize(), ox, oy); }))
        << "imv does not show the map";

    // Four columns of tiles (steps of 960, the last short) and four rows. The user drags the
    // map's top-left corner into the region's and presses the automatic-start hotkey.
    const CRect region(40, 40, 1240, 760);
    swaytest::DragCornerToRegion(screen, pointer, picture, region, ox, oy);
    if (HasFatalFailure())
        return;
    swaytest::CaptureTheWholeMap(picture, region);
}
