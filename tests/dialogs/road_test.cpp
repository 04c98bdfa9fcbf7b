// The road of one capture, walked as a user walks it, on a private Xvfb: feh shows a generated
// 3,000 x 2,000 map at 100 % (land and sea, rivers, roads and towns, a grid with labelled cells,
// in the colours of the 8-bit palette), the real program runs beside it, and everything happens through the
// keyboard and the mouse (xdotool): the capture wizard from the menu, the framing window with typed
// coordinates, the map width measured with the direction hotkeys until feh's right edge, the height
// typed, the map dragged to its top-left corner, the automatic-start hotkey, the end of the capture
// (the program comes to the front), Finish, Save As under a typed name. The TIFF must be the map,
// pixel for pixel, at the default 8 bits.
//
// With TILMAK_DEMO_DIR set (scripts/demo does so) the screenshots of every step, the map and the
// TIFF stay in that folder; otherwise the screenshots go to the build folder and the rest is removed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <X11/Xlib.h>

#include "imaging/palettes.h"
#include "platform/sim/terrainmap.h"
#include "tiffread.h"
#include "x11testing.h"

namespace fs = std::filesystem;

namespace {

using x11test::FindWindow;
using x11test::Output;
using x11test::Tool;
using x11test::WaitForWindow;

constexpr int kMapW = 3000, kMapH = 2000;
// feh's window, which is its picture area, and so the capture region typed into the framing window.
constexpr int kFehX = 40, kFehY = 40, kFehW = 1200, kFehH = 900;

std::vector<RGBQUAD> MapColours()
{
    // The standard 8-bit palette without black (black is never pasted): the reduction to the
    // program's default 8 bits keeps every pixel.
    std::vector<RGBQUAD> colours;
    for (std::uint32_t i = 0; i < StandardPaletteSize(8); ++i) {
        const RGBQUAD c = StandardPalette(8)[i];
        if (c.rgbRed | c.rgbGreen | c.rgbBlue)
            colours.push_back(c);
    }
    return colours;
}

// Where each window stands among the root's children: a higher number is nearer the top.
int StackingIndex(x11test::Client& c, unsigned long id)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    int index = -1;
    if (XQueryTree(c.d, c.Root(), &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n; ++i)
            if (children[i] == id)
                index = static_cast<int>(i);
        XFree(children);
    }
    return index;
}

// Whether feh's window shows the map from (ox, oy), pixel for pixel.
bool FehShows(x11test::Client& c, const IMapPicture& picture, std::int64_t ox, std::int64_t oy)
{
    XImage* image = XGetImage(c.d, c.Root(), kFehX, kFehY, kFehW, kFehH, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool same = true;
    std::vector<std::uint32_t> row(kFehW);
    for (int y = 0; y < kFehH && same; y += 7) {
        picture.ReadRow(ox, oy + y, kFehW, row.data());
        for (int x = 0; x < kFehW; ++x) {
            if ((XGetPixel(image, x, y) & 0xFFFFFF) != row[static_cast<std::size_t>(x)]) {
                same = false;
                break;
            }
        }
    }
    XDestroyImage(image);
    return same;
}

// Pixels of an 8-bit TIFF of the map's size that are not what they should be: the map's where
// kept(x, y), black elsewhere; -1 when the file is not such a TIFF.
std::int64_t PixelsNotExpected(const std::string& path, const IMapPicture& picture,
                               const std::function<bool(std::int64_t, std::int64_t)>& kept)
{
    tilmaktest::TiffPicture back;
    if (!tilmaktest::ReadTiff(path, back) || back.width != kMapW || back.height != kMapH || back.bitsPerSample != 8)
        return -1;
    const std::vector<std::uint32_t>& saved = back.pixels;
    std::int64_t wrong = 0;
    std::vector<std::uint32_t> row(kMapW);
    for (std::int64_t y = 0; y < kMapH; ++y) {
        picture.ReadRow(0, y, kMapW, row.data());
        for (std::int64_t x = 0; x < kMapW; ++x)
            wrong +=
                saved[static_cast<std::size_t>(y * kMapW + x)] != (kept(x, y) ? row[static_cast<std::size_t>(x)] : 0u);
    }
    return wrong;
}

class CaptureRoad : public testing::Test {
protected:
    void SetUp() override
    {
        if (!x11test::UseTestDisplay())
            GTEST_SKIP() << "no test display (TILMAK_TEST_XVFB)";
        if (const char* demo = std::getenv("TILMAK_DEMO_DIR"); demo && *demo) {
            m_out = demo;
            m_bDemo = true;
        } else {
            m_out = x11test::TempPath("road");
            m_shots = TILMAK_ROAD_SCREENS_DIR;
        }
        if (m_shots.empty())
            m_shots = m_out;
        fs::create_directories(m_out);
        fs::create_directories(m_shots);

        // The program from a folder of its own: its settings file (beside it) starts absent, so the
        // defaults hold whatever a developer's build folder holds.
        m_program = x11test::TempPath("program");
        fs::create_directories(m_program);
        // The program keeps a running capture in a folder of the test's, not the user's.
        m_state = x11test::TempPath("state");
        fs::create_directories(m_state);
        setenv("XDG_STATE_HOME", m_state.c_str(), 1);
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
        if (!m_state.empty())
            fs::remove_all(m_state, ec);
        if (!m_bDemo && !m_out.empty())
            fs::remove_all(m_out, ec);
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

    // A screenshot of the whole screen, numbered in the order of the road.
    void Shot(const std::string& name)
    {
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++m_nShot);
        x11test::Run({"import", "-window", "root", m_shots + "/" + number + name + ".png"});
    }

    // Keys to a window of ours, which gets the keyboard focus first (as a click on it would).
    void Keys(unsigned long window, std::vector<std::string> keys)
    {
        Tool({"xdotool", "windowfocus", "--sync", std::to_string(window)});
        keys.insert(keys.begin(), {"xdotool", "key", "--delay", "120"});
        Tool(keys);
    }
    void Type(const std::string& text) { Tool({"xdotool", "type", "--delay", "40", text}); }
    // A left-button drag with the mouse, in feh, at a hand's pace.
    void Drag(int x0, int y0, int x1, int y1)
    {
        Tool({"xdotool",
              "mousemove",
              std::to_string(x0),
              std::to_string(y0),
              "sleep",
              "0.1",
              "mousedown",
              "1",
              "sleep",
              "0.1",
              "mousemove",
              std::to_string((x0 + x1) / 2),
              std::to_string((y0 + y1) / 2),
              "sleep",
              "0.1",
              "mousemove",
              std::to_string(x1),
              std::to_string(y1),
              "sleep",
              "0.1",
              "mouseup",
              "1",
              "sleep",
              "0.1",
              "mousemove",
              "2500",
              "1100"});
    }
    // Drags until feh shows the map from (ox, oy), as a user drags on until the map's edge is
    // there; false when it never does.
    bool DragUntil(x11test::Client& c, const IMapPicture& picture, std::int64_t ox, std::int64_t oy, int x0, int y0,
                   int x1, int y1)
    {
        for (int i = 0; i < 6; ++i) {
            if (x11test::WaitFor([&] { return FehShows(c, picture, ox, oy); }, std::chrono::milliseconds(700)))
                return true;
            Drag(x0, y0, x1, y1);
        }
        return x11test::WaitFor([&] { return FehShows(c, picture, ox, oy); });
    }

    // From the main window to the start page as a user goes: the capture wizard from the menu, the
    // framing window with typed coordinates, the width measured with the hotkeys, the height
    // typed. sheet is the wizard's window.
    void WalkToTheStartPage(x11test::Client& client, const IMapPicture& picture, unsigned long main,
                            unsigned long& sheet)
    {
        // Capture menu, capture wizard.
        Keys(main, {"alt+f", "Right", "Right", "Right", "Return"});
        sheet = WaitForWindow("^抓图区域$");
        ASSERT_NE(sheet, 0u) << "no wizard";
        Shot("wizard-region-page");

        // "区域设定" has the focus: the framing window comes alone.
        Keys(sheet, {"space"});
        const unsigned long framing = WaitForWindow("^设定抓图区域$");
        ASSERT_NE(framing, 0u) << "no framing window";
        EXPECT_EQ(FindWindow("^地图 - Quorvel$"), 0u) << "the main window is hidden meanwhile";
        EXPECT_EQ(FindWindow("^抓图区域$"), 0u) << "the wizard is hidden meanwhile";
        Shot("framing-window");
        Keys(framing, {"ctrl+a"});
        Type("40");
        Keys(framing, {"Tab"});
        Type("40");
        Keys(framing, {"Tab"});
        Type("1240");
        Keys(framing, {"Tab"});
        Type("940");
        Shot("framing-window-typed");
        Keys(framing, {"Return"});

        // On to the width page by itself. The map to its left edge with the mouse, then measured with
        // the hotkeys: one screen, then tenths until feh stops at the map's right edge.
        ASSERT_NE(WaitForWindow("^地图宽度设定$"), 0u) << "the wizard did not move on to the width page";
        EXPECT_NE(FindWindow("^地图 - Quorvel$"), 0u) << "the main window is back";
        Shot("width-page");
        ASSERT_TRUE(DragUntil(client, picture, 0, 550, 100, 400, 1200, 400)) << "feh not at the left edge";
        Tool({"xdotool", "key", "ctrl+Right"});
        ASSERT_TRUE(x11test::WaitFor([&] { return FehShows(client, picture, 960, 550); })) << "no drag by one screen";
        for (int i = 1; i <= 7; ++i) {
            Tool({"xdotool", "key", "ctrl+shift+Right"});
            ASSERT_TRUE(x11test::WaitFor([&] { return FehShows(client, picture, 960 + 120 * i, 550); }))
                << "no drag by a tenth, " << i;
        }
        Shot("width-measured");
        Keys(sheet, {"Return"});

        // The height typed: the typed radio with an arrow key, then the number.
        ASSERT_NE(WaitForWindow("^地图高度设定$"), 0u) << "the wizard did not move on to the height page";
        Keys(sheet, {"Up"});
        Type("2000");
        Shot("height-typed");
        Keys(sheet, {"Return"});

        ASSERT_NE(WaitForWindow("^开始抓图$"), 0u) << "the wizard did not move on to the start page";
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        Shot("start-page");
    }

    // File, Save As, a typed name; the caption then names the file.
    void SaveAs(unsigned long main, const std::string& path, const std::string& caption)
    {
        std::remove(path.c_str());
        Keys(main, {"alt+f", "a"});
        const unsigned long saveAs = WaitForWindow("^另存为$");
        ASSERT_NE(saveAs, 0u) << "no Save As dialog";
        Keys(saveAs, {"ctrl+a"});
        Type(path);
        Keys(saveAs, {"Return"});
        ASSERT_NE(WaitForWindow(caption), 0u) << "the document did not take the file's name";
    }

    std::string m_out;     // the TIFF (and, in a demo, everything)
    std::string m_shots;   // the screenshots
    std::string m_program; // the copy of the program
    std::string m_state;   // XDG_STATE_HOME of the program
    bool m_bDemo = false;
    int m_nShot = 0;
    pid_t m_pid = 0;
};

} // namespace

TEST_F(CaptureRoad, AWholeCaptureThroughTheWizardSavesTheMap)
{
    const CTerrainMapPicture picture(kMapW, kMapH, MapColours(), 5);
    x11test::Feh feh(picture, kFehX, kFehY, kFehW, kFehH);
    x11test::Client client;
    ASSERT_TRUE(client.d);
    if (m_bDemo)
        x11test::Run({"convert", x11test::TempPath("map.ppm"), m_out + "/map.png"});
    ASSERT_TRUE(x11test::WaitFor([&] { return FehShows(client, picture, (kMapW - kFehW) / 2, (kMapH - kFehH) / 2); },
                                 std::chrono::seconds(15)))
        << "feh does not show the map at 100 %";

    // The program, moved beside feh's window.
    StartProgram();
    const unsigned long main = WaitForWindow("^地图 - Quorvel$");
    ASSERT_NE(main, 0u) << "the program's window did not appear";
    Tool({"xdotool", "windowsize", "--sync", std::to_string(main), "1200", "800"});
    Tool({"xdotool", "windowmove", "--sync", std::to_string(main), "1320", "60"});
    Shot("program-beside-the-map");

    unsigned long sheet = 0;
    ASSERT_NO_FATAL_FAILURE(WalkToTheStartPage(client, picture, main, sheet));

    // The map dragged to its top-left corner, then the automatic start. The capture ends by itself
    // when the last tile is in: the program's window comes to the front, above the wizard.
    ASSERT_TRUE(DragUntil(client, picture, 0, 0, kFehX + 20, kFehY + 20, kFehX + kFehW - 20, kFehY + kFehH - 20))
        << "feh not at the top-left corner";
    ASSERT_LT(StackingIndex(client, main), StackingIndex(client, sheet));
    Tool({"xdotool", "key", "F9"});
    const bool bEnded = x11test::WaitFor([&] { return StackingIndex(client, main) > StackingIndex(client, sheet); },
                                         std::chrono::seconds(120));
    ASSERT_TRUE(bEnded) << "the capture did not end";
    EXPECT_TRUE(FehShows(client, picture, kMapW - kFehW, kMapH - kFehH)) << "the last tile is the bottom-right one";
    Shot("capture-ended");

    // Finish: a complete capture ends without a question.
    Keys(sheet, {"Return"});
    ASSERT_TRUE(x11test::WaitFor([&] { return FindWindow("^开始抓图$") == 0; })) << "the wizard did not close";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shot("mosaic-in-the-program");
    // View, zoom out (the menu's last item), twice: the whole map in the window.
    for (int i = 0; i < 2; ++i)
        Keys(main, {"alt+v", "Up", "Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shot("whole-map-in-the-program");

    // File, Save As, a typed name.
    const std::string tiff = m_out + "/road.tif";
    ASSERT_NO_FATAL_FAILURE(SaveAs(main, tiff, "^road.tif - Quorvel$"));
    Shot("saved");
    EXPECT_EQ(PixelsNotExpected(tiff, picture, [](std::int64_t, std::int64_t) { return true; }), 0)
        << "pixels of the TIFF that are not the map's (or not an 8-bit TIFF of the map's size: -1)";

    // Ended from its File menu; a saved document asks nothing.
    Keys(main, {"alt+f", "x"});
    int status = -1;
    const bool bExited =
        x11test::WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, std::chrono::seconds(10));
    ASSERT_TRUE(bExited) << "the program did not end from File, Exit";
    m_pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The same road, killed half-way: the program is ended with SIGKILL while the automatic capture
// waits between the fourth tile and the fifth. Started again, it offers the capture back; saved at
// once, the file holds exactly the four tiles done (the map where they were kept, black elsewhere);
// continued from the start page with F9, it finishes the map as the uninterrupted road does.
TEST_F(CaptureRoad, ACaptureKilledHalfWayIsOfferedBackSavedAndFinishedWithF9)
{
    CPatternMapPicture picture(kMapW, kMapH, MapColours(), 5, 3);
    x11test::Feh feh(picture, kFehX, kFehY, kFehW, kFehH);
    x11test::Client client;
    ASSERT_TRUE(client.d);
    ASSERT_TRUE(x11test::WaitFor([&] { return FehShows(client, picture, (kMapW - kFehW) / 2, (kMapH - kFehH) / 2); },
                                 std::chrono::seconds(15)))
        << "feh does not show the map at 100 %";

    StartProgram();
    unsigned long main = WaitForWindow("^地图 - Quorvel$");
    ASSERT_NE(main, 0u) << "the program's window did not appear";
    Tool({"xdotool", "windowsize", "--sync", std::to_string(main), "1200", "800"});
    Tool({"xdotool", "windowmove", "--sync", std::to_string(main), "1320", "60"});
    Shot("program-beside-the-map");
    unsigned long sheet = 0;
    ASSERT_NO_FATAL_FAILURE(WalkToTheStartPage(client, picture, main, sheet));
    ASSERT_TRUE(DragUntil(client, picture, 0, 0, kFehX + 20, kFehY + 20, kFehX + kFehW - 20, kFehY + kFehH - 20))
        << "feh not at the top-left corner";
    Tool({"xdotool", "key", "F9"});

    // Three tiles a row (columns kept [0, 1080), [1080, 2040), [2040, 3000)) and three rows
    // ([0, 810), [810, 1530), [1530, 2000)), walked in serpentine order. The record names the
    // fifth tile's position once the drag to it is done; the program then waits a second.
    const std::string record = m_state + "/tilmak/capture.state";
    auto recordText = [&] {
        std::ifstream in(record);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    auto recordSays = [&](const std::string& text) { return recordText().find(text) != std::string::npos; };
    const bool bHalfWay = x11test::WaitFor([&] { return recordSays("tiles 4\n") && recordSays("position 960 720 "); },
                                           std::chrono::seconds(60));
    ASSERT_TRUE(bHalfWay) << "the capture did not get to its fifth tile; the record:\n" << recordText();
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = 0;
    Shot("killed-half-way");
    EXPECT_TRUE(FehShows(client, picture, 960, 720)) << "feh shows the fifth tile";

    // Started again: the question, answered yes.
    StartProgram();
    const unsigned long question = WaitForWindow("^抓图$");
    ASSERT_NE(question, 0u) << "the kept capture was not offered";
    Shot("offered-back");
    Keys(question, {"alt+y"});
    ASSERT_TRUE(x11test::WaitFor([&] { return FindWindow("^抓图$") == 0; })) << "the question stays";
    main = WaitForWindow("^地图 - Quorvel$");
    ASSERT_NE(main, 0u);
    // The killed program kept no window placement: beside feh again, off the capture region.
    Tool({"xdotool", "windowsize", "--sync", std::to_string(main), "1200", "800"});
    Tool({"xdotool", "windowmove", "--sync", std::to_string(main), "1320", "60"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Shot("taken-back");

    const std::string partial = m_out + "/partial.tif";
    ASSERT_NO_FATAL_FAILURE(SaveAs(main, partial, "^partial.tif - Quorvel$"));
    const int kColumns[4] = {0, 1080, 2040, 3000}, kRows[4] = {0, 810, 1530, 2000};
    auto done = [&](std::int64_t x, std::int64_t y) {
        const int col = x < kColumns[1] ? 0 : x < kColumns[2] ? 1 : 2;
        const int row = y < kRows[1] ? 0 : y < kRows[2] ? 1 : 2;
        return row == 0 || (row == 1 && col == 2); // tiles 1 to 4
    };
    EXPECT_EQ(PixelsNotExpected(partial, picture, done), 0) << "the saved file is not the four tiles done";

    // Continued: the start page from the capture menu, F9, to the end, Finish, Save As.
    Keys(main, {"alt+f", "Right", "Right", "Right", "Down", "Down", "Down", "Down", "Return"});
    sheet = WaitForWindow("^开始抓图$");
    ASSERT_NE(sheet, 0u) << "no start page";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Shot("continued-start-page");
    Tool({"xdotool", "key", "F9"});
    const bool bEnded = x11test::WaitFor([&] { return StackingIndex(client, main) > StackingIndex(client, sheet); },
                                         std::chrono::seconds(120));
    ASSERT_TRUE(bEnded) << "the continued capture did not end";
    Keys(sheet, {"Return"});
    ASSERT_TRUE(x11test::WaitFor([&] { return FindWindow("^开始抓图$") == 0; })) << "the start page did not close";
    const std::string whole = m_out + "/whole.tif";
    ASSERT_NO_FATAL_FAILURE(SaveAs(main, whole, "^whole.tif - Quorvel$"));
    Shot("continued-and-saved");
    EXPECT_EQ(PixelsNotExpected(whole, picture, [](std::int64_t, std::int64_t) { return true; }), 0)
        << "the continued capture is not the map";

    // Saved: ended from its File menu without a question, and nothing is kept.
    Keys(main, {"alt+f", "x"});
    int status = -1;
    ASSERT_TRUE(x11test::WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, std::chrono::seconds(10)));
    m_pid = 0;
    EXPECT_FALSE(fs::exists(record));
    EXPECT_FALSE(fs::exists(m_state + "/tilmak/capture.pixels"));
}
