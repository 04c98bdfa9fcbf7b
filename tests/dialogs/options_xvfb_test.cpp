// The shortcut editor in the real program on a private Xvfb, driven as a user drives it (xdotool):
// the options sheet from the menu, a click into the STEP row, a real F12, OK. The settings file
// beside the program then holds F12 for STEP, and on the start page of the capture wizard a real
// F12 performs a step (the map area receives the step's drag) while F11, the old key, does nothing.
//
// Ctrl held down, then F9, on the F9 row: Ctrl + F9, though X never repeats the held Ctrl.
//
// And on the server's own keyboard: every key, unshifted and with Shift, read as the shortcut editor
// reads it, registers as a hotkey that this very key with Shift or not then fires.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

// Ours first: Xlib's macros would break Qt's headers.
#include "dialogs/qtkeyvk.h"
#include "platform/x11/vkkeysym.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11hotkeys.h"
#include "settings/hotkey.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11testing.h"

namespace fs = std::filesystem;

namespace {

using x11test::FindWindow;
using x11test::Output;
using x11test::Tool;
using x11test::WaitForWindow;

// The capture region: a window of the test's own, standing for the map program's map area.
constexpr int kMapX = 40, kMapY = 40, kMapW = 800, kMapH = 600;

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
};

Geometry WindowGeometry(x11test::Client& c, unsigned long id)
{
    Geometry g;
    XWindowAttributes a{};
    if (XGetWindowAttributes(c.d, id, &a)) {
        Window child = 0;
        XTranslateCoordinates(c.d, id, c.Root(), 0, 0, &g.x, &g.y, &child);
        g.w = a.width;
        g.h = a.height;
    }
    return g;
}

// The white boxes (the edits) that a vertical line at x crosses within the window, top to bottom,
// as their top and bottom rows: the sheet's background is gray, an edit's inside is white.
std::vector<std::pair<int, int>> WhiteRuns(x11test::Client& c, const Geometry& g, int x)
{
    std::vector<std::pair<int, int>> runs;
    XImage* image = XGetImage(c.d, c.Root(), x, g.y, 1, static_cast<unsigned>(g.h), AllPlanes, ZPixmap);
    if (!image)
        return runs;
    int start = -1;
    for (int y = 0; y <= g.h; ++y) {
        const bool white = y < g.h && (XGetPixel(image, 0, y) & 0xFFFFFF) == 0xFFFFFF;
        if (white && start < 0)
            start = y;
        if (!white && start >= 0) {
            if (y - start >= 8)
                runs.emplace_back(g.y + start, g.y + y - 1);
            start = -1;
        }
    }
    XDestroyImage(image);
    return runs;
}

// The map area: records the pointer's button presses and releases it receives.
class MapArea {
public:
    explicit MapArea(x11test::Client& c) : m_c(c)
    {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        attrs.background_pixel = 0x3366AA;
        attrs.event_mask = ButtonPressMask | ButtonReleaseMask;
        m_win = XCreateWindow(c.d, c.Root(), kMapX, kMapY, kMapW, kMapH, 0, CopyFromParent, InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel | CWEventMask, &attrs);
        XMapRaised(c.d, m_win);
        XSync(c.d, False);
    }
    ~MapArea()
    {
        XDestroyWindow(m_c.d, m_win);
        XSync(m_c.d, False);
    }
    void Raise()
    {
        XRaiseWindow(m_c.d, m_win);
        XSync(m_c.d, False);
    }
    // Presses and releases received so far, as "press x,y" and "release x,y".
    std::vector<std::string> Take()
    {
        XSync(m_c.d, False);
        std::vector<std::string> got;
        XEvent e;
        while (XCheckWindowEvent(m_c.d, m_win, ButtonPressMask | ButtonReleaseMask, &e)) {
            std::ostringstream s;
            s << (e.type == ButtonPress ? "press " : "release ") << e.xbutton.x << "," << e.xbutton.y;
            got.push_back(s.str());
        }
        return got;
    }

private:
    x11test::Client& m_c;
    Window m_win = 0;
};

class OptionsOnXvfb : public testing::Test {
protected:
    void SetUp() override
    {
        if (!x11test::UseTestDisplay())
            GTEST_SKIP() << "no test display (TILMAK_TEST_XVFB)";
        m_shots = TILMAK_OPTIONS_SCREENS_DIR;
        fs::create_directories(m_shots);
        // The program from a folder of its own: the settings file it writes goes there.
        m_program = x11test::TempPath("options-program");
        fs::create_directories(m_program);
        fs::copy_file(TILMAK_EXECUTABLE, m_program + "/tilmak", fs::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ec;
        if (!m_program.empty())
            fs::remove_all(m_program, ec);
    }

    void StartProgram()
    {
        char* argv[] = {const_cast<char*>("tilmak"), nullptr};
        const std::string path = m_program + "/tilmak";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    void Shot(const std::string& name) { x11test::Run({"import", "-window", "root", m_shots + "/" + name + ".png"}); }
    void Keys(unsigned long window, std::vector<std::string> keys)
    {
        Tool({"xdotool", "windowfocus", "--sync", std::to_string(window)});
        keys.insert(keys.begin(), {"xdotool", "key", "--delay", "120"});
        Tool(keys);
    }
    void Type(const std::string& text) { Tool({"xdotool", "type", "--delay", "40", text}); }
    void Click(int x, int y) { Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }
    // Capture menu, options: the shortcut editor, its first row capturing. g receives the sheet's
    // place, edits the twelve key edits' top and bottom rows.
    unsigned long OpenShortcutEditor(x11test::Client& client, unsigned long main, Geometry& g,
                                     std::vector<std::pair<int, int>>& edits)
    {
        Keys(main, {"alt+f", "Right", "Right", "Right", "Up", "Return"});
        const unsigned long sheet = WaitForWindow("^快捷键$");
        if (!sheet)
            return 0;
        g = WindowGeometry(client, sheet);
        x11test::WaitFor([&] { return (edits = WhiteRuns(client, g, g.x + g.w * 3 / 4)).size() == 12; });
        return sheet;
    }
    // A click into the row's edit, as a user gives it the focus.
    void ClickRow(const Geometry& g, const std::vector<std::pair<int, int>>& edits, int row)
    {
        Click(g.x + g.w * 3 / 4, (edits[std::size_t(row)].first + edits[std::size_t(row)].second) / 2);
    }
    // OK, left of Cancel at the bottom right. The sheet is laid out in dialog units: the page's
    // edits are 14 units high and the sheet 348 units wide (page, padding and margins).
    void PressOk(const Geometry& g, const std::vector<std::pair<int, int>>& edits)
    {
        const double unitX = g.w / 348.0, unitY = (edits[2].second - edits[2].first + 3) / 14.0;
        Click(g.x + g.w - static_cast<int>(88 * unitX), g.y + g.h - static_cast<int>(14 * unitY));
    }
    std::string SettingsFile() const
    {
        std::ifstream in(m_program + "/tilmak.ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string m_shots;
    std::string m_program;
    pid_t m_pid = 0;
};

} // namespace

TEST_F(OptionsOnXvfb, StepBoundToF12StepsOnTheStartPage)
{
    x11test::Client client;
    ASSERT_TRUE(client.d);
    StartProgram();
    const unsigned long main = WaitForWindow("^地图 - Quorvel$");
    ASSERT_NE(main, 0u) << "the program's window did not appear";
    // Beside the map area, so that no sheet of the program covers it.
    Tool({"xdotool", "windowmove", "--sync", std::to_string(main), std::to_string(kMapX + kMapW + 40), "40"});

    // Capture menu, options: the shortcut editor, its first row capturing.
    Geometry g;
    std::vector<std::pair<int, int>> edits;
    ASSERT_NE(OpenShortcutEditor(client, main, g, edits), 0u) << "no options sheet";
    Shot("options-sheet");
    ASSERT_EQ(edits.size(), 12u) << "twelve key edits, one a row";

    // The third row is STEP: a click into it, then F12 as the user presses it.
    ClickRow(g, edits, 2);
    Tool({"xdotool", "key", "F12"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shot("options-step-f12");

    PressOk(g, edits);
    ASSERT_TRUE(x11test::WaitFor([&] { return FindWindow("^快捷键$") == 0; })) << "OK did not close the sheet";
    const std::string settings = SettingsFile();
    EXPECT_NE(settings.find("STEP_MOD=0\nSTEP_VK=123\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("SNAP_MOD=0\nSNAP_VK=119\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("AUTOSTART_MOD=0\nAUTOSTART_VK=120\n"), std::string::npos) << settings;

    // The capture wizard up to its start page, the region typed over the map area.
    Keys(main, {"alt+f", "Right", "Right", "Right", "Return"});
    const unsigned long wizard = WaitForWindow("^抓图区域$");
    ASSERT_NE(wizard, 0u) << "no wizard";
    Keys(wizard, {"space"});
    const unsigned long framing = WaitForWindow("^设定抓图区域$");
    ASSERT_NE(framing, 0u) << "no framing window";
    Keys(framing, {"ctrl+a"});
    Type(std::to_string(kMapX));
    Keys(framing, {"Tab"});
    Type(std::to_string(kMapY));
    Keys(framing, {"Tab"});
    Type(std::to_string(kMapX + kMapW));
    Keys(framing, {"Tab"});
    Type(std::to_string(kMapY + kMapH));
    Keys(framing, {"Return"});
    ASSERT_NE(WaitForWindow("^地图宽度设定$"), 0u) << "the wizard did not move on to the width page";
    Keys(wizard, {"Up"});
    Type("3000");
    Keys(wizard, {"Return"});
    ASSERT_NE(WaitForWindow("^地图高度设定$"), 0u) << "the wizard did not move on to the height page";
    Keys(wizard, {"Up"});
    Type("2000");
    Keys(wizard, {"Return"});
    ASSERT_NE(WaitForWindow("^开始抓图$"), 0u) << "the wizard did not move on to the start page";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    MapArea map(client);
    map.Raise();
    Tool({"xdotool", "mousemove", "1200", "1000"});
    Shot("start-page");

    // The old key is free again: nothing happens.
    Tool({"xdotool", "key", "F11"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(map.Take().empty()) << "F11 still steps";

    // F12: a step grabs the region and drags the map one step to the right, pressing inside the
    // map area and releasing a margin from its left edge.
    Tool({"xdotool", "key", "F12"});
    std::vector<std::string> got;
    x11test::WaitFor([&] {
        for (std::string& s : map.Take())
            got.push_back(std::move(s));
        return got.size() >= 2;
    });
    const int margin = kMapW / 10, step = kMapW - 2 * margin;
    const std::vector<std::string> drag = {"press " + std::to_string(margin + step) + "," + std::to_string(kMapH / 2),
                                           "release " + std::to_string(margin) + "," + std::to_string(kMapH / 2)};
    EXPECT_EQ(got, drag) << "F12 did not step";
    Shot("start-page-after-f12");

    // Cancel ends the capture; the program ends as the user's session would end it.
    Keys(wizard, {"Escape"});
    EXPECT_TRUE(x11test::WaitFor([&] { return FindWindow("^开始抓图$") == 0; })) << "the wizard did not close";
}

// X11 does not repeat a held modifier: Ctrl pressed on a complete row must clear it and count at
// once, so holding Ctrl and pressing F9 makes Ctrl + F9 of F9.
TEST_F(OptionsOnXvfb, CtrlHeldThenF9OnTheF9RowMakesCtrlF9)
{
    x11test::Client client;
    ASSERT_TRUE(client.d);
    StartProgram();
    const unsigned long main = WaitForWindow("^地图 - Quorvel$");
    ASSERT_NE(main, 0u) << "the program's window did not appear";
    Geometry g;
    std::vector<std::pair<int, int>> edits;
    ASSERT_NE(OpenShortcutEditor(client, main, g, edits), 0u) << "no options sheet";
    ASSERT_EQ(edits.size(), 12u);

    // The first row is AUTOSTART, F9 by default: complete.
    ClickRow(g, edits, 0);
    Tool({"xdotool", "keydown", "ctrl", "sleep", "0.6", "key", "F9", "sleep", "0.2", "keyup", "ctrl"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shot("options-autostart-ctrl-f9");
    PressOk(g, edits);
    ASSERT_TRUE(x11test::WaitFor([&] { return FindWindow("^快捷键$") == 0; })) << "OK did not close the sheet";
    const std::string settings = SettingsFile();
    EXPECT_NE(settings.find("AUTOSTART_MOD=2\nAUTOSTART_VK=120\n"), std::string::npos) << settings;
}

// A key the editor stores is the key the hotkeys grab, on the keyboard the server has: for every
// keycode, its keysym unshifted and with Shift (what Qt reports for it) gives a code; registered
// with Shift or without, that code's hotkey fires when this keycode is pressed the same way.
TEST(KeyTableOnXvfb, EveryKeyPressedInTheEditorFiresAsItsHotkey)
{
    if (!x11test::UseTestDisplay())
        GTEST_SKIP() << "no test display (TILMAK_TEST_XVFB)";
    x11test::Client client;
    ASSERT_TRUE(client.d);
    X11Diagnosis diag;
    std::unique_ptr<CX11HotKeyService> hotKeys = CX11HotKeyService::Create(&diag);
    ASSERT_TRUE(hotKeys) << GetX11ProblemText(diag);
    std::vector<int> ids;
    hotKeys->SetHandler([&](int id) { ids.push_back(id); });

    // Keys that change the keyboard's state are not pressed.
    auto skipped = [](int vk) {
        return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == 0x14 || vk == 0x90 || vk == 0x91 ||
               vk == 0x5B || vk == 0x5C;
    };
    const KeyCode shift = XKeysymToKeycode(client.d, XK_Shift_L);
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(client.d, &minKeycode, &maxKeycode);
    int nTried = 0;
    std::vector<std::string> missed;
    for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
        for (int level : {0, 1}) {
            const KeySym keysym = XkbKeycodeToKeysym(client.d, static_cast<KeyCode>(keycode), 0, level);
            const int vk = keysym == NoSymbol ? 0 : KeysymToVirtualKey(keysym, level == 1);
            if (vk == 0 || skipped(vk))
                continue;
            ++nTried;
            SCOPED_TRACE("keycode " + std::to_string(keycode) + " level " + std::to_string(level) + " keysym " +
                         XKeysymToString(keysym) + " vk " + std::to_string(vk));
            ASSERT_NE(hotKeys->RegisterHotKey(1, level == 1 ? MOD_SHIFT : 0, vk), 0);
            ids.clear();
            if (level == 1)
                XTestFakeKeyEvent(client.d, shift, True, 0);
            XTestFakeKeyEvent(client.d, static_cast<unsigned>(keycode), True, 0);
            XTestFakeKeyEvent(client.d, static_cast<unsigned>(keycode), False, 0);
            if (level == 1)
                XTestFakeKeyEvent(client.d, shift, False, 0);
            XSync(client.d, False);
            const bool bFired = x11test::WaitFor(
                [&] {
                    hotKeys->ProcessPendingEvents();
                    return !ids.empty();
                },
                std::chrono::seconds(1));
            if (!bFired)
                missed.push_back(std::string(XKeysymToString(keysym)) + (level ? " with Shift" : ""));
            hotKeys->UnregisterHotKey(1);
        }
    }
    EXPECT_GT(nTried, 100);
    // The keys where the two tables cannot agree, each for a reason of its own:
    // - the keypad's Enter has no code of its own; as Enter, the hotkeys grab the main Enter key;
    // - the keypad's decimal key: the server has a second keypad key with KP_Decimal unshifted,
    //   and the hotkeys grab the key that carries a keysym unshifted;
    // - the "<" key of 102-key keyboards with Shift gives ">", read as the US Shift + period;
    // - dedicated "(" and ")" keys, which a few keyboards have, read with Shift as Shift + 9 and 0.
    const std::vector<std::string> expected = {
        "KP_Delete",           "KP_Decimal with Shift", "greater with Shift",    "KP_Enter",
        "KP_Enter with Shift", "parenleft with Shift",  "parenright with Shift",
    };
    std::vector<std::string> sortedMissed = missed, sortedExpected = expected;
    std::sort(sortedMissed.begin(), sortedMissed.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedMissed, sortedExpected);
}
