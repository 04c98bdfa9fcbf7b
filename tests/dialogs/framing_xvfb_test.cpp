// The framing window on a scaled screen under a real window manager (openbox, on a private Xvfb),
// laid over feh's picture with the mouse as a user lays it: its title bar dragged, its corner
// dragged. The region it stores must be its outer rectangle exactly as the X server has it: the
// framing window opened again lands on the same pixels, and a whole capture of feh is the map.
// The main window, hidden meanwhile, comes back where it stood.
//
// Scaled by Qt's scale factor (1.5 and 2): at such scales Qt's logical geometry is a pixel or two
// away from the screen's, and Qt sizes its windows in steps of two pixels. A case scaled by the X
// resources' Xft.dpi fits the same table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tiffread.h"
#include "wmtesting.h"

namespace fs = std::filesystem;

namespace {

using x11test::Tool;
using x11test::WaitFor;
using x11test::WaitForWindow;

constexpr int kMapW = 2000, kMapH = 1400;
constexpr char kMainTitle[] = "^地图 - Quorvel$";

using namespace wmtest;

class FramingOnAScaledScreen : public OpenboxTest {};

// Drags the frame of client until its outer rectangle is want: the title bar for the position,
// the bottom-right corner for the size. False when it never gets there.
bool LayOver(x11test::Client& c, unsigned long client, const CRect& want)
{
    for (int i = 0; i < 4; ++i) {
        CRect now = SettledFrameRect(c, client);
        if (now == want)
            return true;
        if (now.left != want.left || now.top != want.top) {
            const int x = int(now.left + now.Width() / 2), y = now.top + 6;
            Drag(x, y, x + want.left - now.left, y + want.top - now.top);
            now = SettledFrameRect(c, client);
        }
        if (now.right != want.right || now.bottom != want.bottom)
            Drag(now.right - 2, now.bottom - 2, want.right - 2, want.bottom - 2);
    }
    return SettledFrameRect(c, client) == want;
}

} // namespace

TEST_F(FramingOnAScaledScreen, TheRegionIsTheFrameAsXHasItAndACaptureIsTheMap)
{
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* xftDpi; // nullptr: no resource
    };
    const Case cases[] = {
        {"QT_SCALE_FACTOR=1.5", {"QT_SCALE_FACTOR=1.5"}, nullptr},
        {"QT_SCALE_FACTOR=2", {"QT_SCALE_FACTOR=2"}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        x11test::Client c;
        ASSERT_TRUE(c.d);
        if (k.xftDpi) {
            std::ofstream(m_dir + "/resources") << k.xftDpi << "\n";
            Tool({"xrdb", "-merge", m_dir + "/resources"});
        } else {
            x11test::Run({"xrdb", "-remove"});
        }

        // feh's picture area is the map area to frame.
        CPatternMapPicture picture(kMapW, kMapH, MapColours(), 5, 3);
        x11test::Feh feh(picture, 60, 90, 1003, 701);
        const unsigned long fehWindow = WaitForWindow("^feh");
        ASSERT_NE(fehWindow, 0u);
        SettledFrameRect(c, fehWindow);
        const CRect area = ClientRect(c, fehWindow);
        // Centred; which way an odd half pixel goes is feh's business.
        const auto centred = [&] {
            const std::int64_t ox = (kMapW - area.Width()) / 2, oy = (kMapH - area.Height()) / 2;
            for (std::int64_t dx : {0, 1})
                for (std::int64_t dy : {0, 1})
                    if (Shows(c, picture, area, ox + dx, oy + dy))
                        return true;
            return false;
        };
        ASSERT_TRUE(WaitFor(centred, std::chrono::seconds(15))) << "feh does not show the map at 100 % in " << area;

        // The program, to the right of feh.
        const std::string settings = m_dir + "/tilmak.ini";
        std::remove(settings.c_str());
        std::vector<std::string> env = k.env;
        env.push_back("QT_QPA_PLATFORM=xcb");
        m_program = Spawn({m_dir + "/tilmak"}, env);
        ASSERT_GT(m_program, 0);
        const unsigned long main = WaitForWindow(kMainTitle);
        ASSERT_NE(main, 0u) << "the program's window did not appear";
        Tool({"xdotool", "windowmove", "--sync", std::to_string(main), "1200", "100"});
        const CRect mainBefore = SettledFrameRect(c, main);

        // Capture menu, region setup: the framing window, alone.
        Keys(main, {"alt+f", "Right", "Right", "Right", "Down", "Return"});
        unsigned long framing = WaitForWindow("^设定抓图区域$");
        ASSERT_NE(framing, 0u) << "no framing window";
        ASSERT_TRUE(LayOver(c, framing, area)) << "the frame is at " << FrameRect(c, framing) << ", not " << area;
        Keys(framing, {"Return"});

        // Back where it stood.
        ASSERT_TRUE(WaitFor([&] { return x11test::FindWindow(kMainTitle) != 0; })) << "no main window";
        EXPECT_TRUE(WaitFor([&] { return FrameRect(c, main) == mainBefore; }))
            << "the main window is at " << FrameRect(c, main) << ", it was at " << mainBefore;

        // Opened again, the framing window lands on the stored region, which is the frame it had.
        Keys(main, {"alt+f", "Right", "Right", "Right", "Down", "Return"});
        framing = WaitForWindow("^设定抓图区域$");
        ASSERT_NE(framing, 0u);
        EXPECT_TRUE(WaitFor([&] { return FrameRect(c, framing) == area; }))
            << "opened again at " << FrameRect(c, framing) << ", not " << area;
        Keys(framing, {"Escape"});
        ASSERT_TRUE(WaitFor([&] { return x11test::FindWindow(kMainTitle) != 0; }));

        // A whole capture through the wizard, the totals typed.
        Keys(main, {"alt+f", "Right", "Right", "Right", "Return"});
        const unsigned long sheet = WaitForWindow("^抓图区域$");
        ASSERT_NE(sheet, 0u) << "no wizard";
        // Its region button opens the framing window once more; confirmed as it lands, the wizard
        // goes on by itself.
        Keys(sheet, {"space"});
        framing = WaitForWindow("^设定抓图区域$");
        ASSERT_NE(framing, 0u);
        EXPECT_TRUE(WaitFor([&] { return FrameRect(c, framing) == area; }))
            << "opened from the wizard at " << FrameRect(c, framing) << ", not " << area;
        Keys(framing, {"Return"});
        ASSERT_NE(WaitForWindow("^地图宽度设定$"), 0u);
        Keys(sheet, {"Up"});
        Type(std::to_string(kMapW));
        Keys(sheet, {"Return"});
        ASSERT_NE(WaitForWindow("^地图高度设定$"), 0u);
        Keys(sheet, {"Up"});
        Type(std::to_string(kMapH));
        Keys(sheet, {"Return"});
        ASSERT_NE(WaitForWindow("^开始抓图$"), 0u);
        for (int i = 0; i < 8 && !Shows(c, picture, area, 0, 0); ++i)
            Drag(area.left + 20, area.top + 20, area.right - 20, area.bottom - 20);
        ASSERT_TRUE(WaitFor([&] { return Shows(c, picture, area, 0, 0); })) << "feh not at the map's top-left";
        // The drags left feh active; at the capture's end the program brings itself to the front.
        ASSERT_TRUE(WaitFor([&] { return ActiveWindow(c) == fehWindow; })) << "feh is not the active window";
        Tool({"xdotool", "mousemove", "2500", "1500", "key", "F9"});
        ASSERT_TRUE(WaitFor([&] { return ActiveWindow(c) != fehWindow; }, std::chrono::seconds(90)))
            << "the capture did not end";
        EXPECT_TRUE(Shows(c, picture, area, kMapW - area.Width(), kMapH - area.Height()))
            << "the last tile is the bottom-right one";
        Keys(sheet, {"Return"});
        ASSERT_TRUE(WaitFor([] { return x11test::FindWindow("^开始抓图$") == 0; }));
        const std::string tiff = m_dir + "/capture.tif";
        std::remove(tiff.c_str());
        Keys(main, {"alt+f", "a"});
        const unsigned long saveAs = WaitForWindow("^另存为$");
        ASSERT_NE(saveAs, 0u);
        Keys(saveAs, {"ctrl+a"});
        Type(tiff);
        Keys(saveAs, {"Return"});
        ASSERT_NE(WaitForWindow("^capture.tif - Quorvel$"), 0u) << "not saved";

        tilmaktest::TiffPicture back;
        ASSERT_TRUE(tilmaktest::ReadTiff(tiff, back));
        const std::int64_t w = back.width, h = back.height;
        const std::vector<std::uint32_t>& saved = back.pixels;
        ASSERT_EQ(w, kMapW);
        ASSERT_EQ(h, kMapH);
        std::int64_t wrong = 0, firstX = -1, firstY = -1;
        std::vector<std::uint32_t> row(kMapW);
        for (std::int64_t y = 0; y < kMapH; ++y) {
            picture.ReadRow(0, y, kMapW, row.data());
            for (std::int64_t x = 0; x < kMapW; ++x)
                if (saved[std::size_t(y * kMapW + x)] != row[std::size_t(x)] && wrong++ == 0)
                    firstX = x, firstY = y;
        }
        EXPECT_EQ(wrong, 0) << "pixels that are not the map's, the first at " << firstX << "," << firstY;
        Stop(m_program);
    }
}
