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

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <tiffio.h>

#include "imaging/palettes.h"
#include "platform/rect.h"
#include "x11testing.h"

namespace fs = std::filesystem;

static std::ostream& operator<<(std::ostream& os, const CRect& rc)
{
    return os << "(" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << ")";
}

namespace {

using x11test::Tool;
using x11test::WaitFor;
using x11test::WaitForWindow;

constexpr int kMapW = 2000, kMapH = 1400;
constexpr char kMainTitle[] = "^地图 - Quorvel$";

std::vector<RGBQUAD> MapColours()
{
    std::vector<RGBQUAD> colours;
    for (std::uint32_t i = 0; i < StandardPaletteSize(8); ++i) {
        const RGBQUAD c = StandardPalette(8)[i];
        if (c.rgbRed | c.rgbGreen | c.rgbBlue)
            colours.push_back(c);
    }
    return colours;
}

// The window's ancestor among the root's children: the frame openbox put around it.
Window FrameOf(Display* d, Window w)
{
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &n))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return w;
        w = parent;
    }
}

CRect RootRect(Display* d, Window w)
{
    Window root = 0, child = 0;
    int x = 0, y = 0, rx = 0, ry = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!w || !XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth))
        return CRect();
    XTranslateCoordinates(d, w, root, 0, 0, &rx, &ry, &child);
    const int b = int(border);
    return CRect(rx - b, ry - b, rx + int(width) + b, ry + int(height) + b);
}

// The outer rectangle of a client's frame, as X has it.
CRect FrameRect(x11test::Client& c, unsigned long client)
{
    XSync(c.d, False);
    return RootRect(c.d, FrameOf(c.d, client));
}

CRect ClientRect(x11test::Client& c, unsigned long client)
{
    XSync(c.d, False);
    return RootRect(c.d, client);
}

// The rectangle once it has stopped changing for a while (a window manager answers late).
CRect SettledFrameRect(x11test::Client& c, unsigned long client)
{
    CRect last = FrameRect(c, client);
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const CRect now = FrameRect(c, client);
        if (now == last && i >= 3)
            return now;
        last = now;
    }
    return last;
}

// The window the window manager calls active.
unsigned long ActiveWindow(x11test::Client& c)
{
    const Atom active = XInternAtom(c.d, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long id = 0;
    if (XGetWindowProperty(c.d, c.Root(), active, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1)
        id = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return id;
}

// Whether the screen at area shows the map from (ox, oy), pixel for pixel (every 7th row).
bool Shows(x11test::Client& c, const IMapPicture& picture, const CRect& area, std::int64_t ox, std::int64_t oy)
{
    const int w = int(area.Width()), h = int(area.Height());
    XImage* image = XGetImage(c.d, c.Root(), area.left, area.top, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool same = true;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
    for (int y = 0; y < h && same; y += 7) {
        picture.ReadRow(ox, oy + y, w, row.data());
        for (int x = 0; x < w && same; ++x)
            same = (XGetPixel(image, x, y) & 0xFFFFFF) == row[std::size_t(x)];
    }
    XDestroyImage(image);
    return same;
}

void Drag(int x0, int y0, int x1, int y1)
{
    auto s = [](int v) { return std::to_string(v); };
    Tool({"xdotool",        "mousemove", s(x0),     s(y0),       "sleep",     "0.15",
          "mousedown",      "1",         "sleep",   "0.15",      "mousemove", s((x0 + x1) / 2),
          s((y0 + y1) / 2), "sleep",     "0.15",    "mousemove", s(x1),       s(y1),
          "sleep",          "0.25",      "mouseup", "1",         "sleep",     "0.15"});
}

void Keys(unsigned long window, std::vector<std::string> keys)
{
    Tool({"xdotool", "windowactivate", "--sync", std::to_string(window)});
    keys.insert(keys.begin(), {"xdotool", "key", "--delay", "150"});
    Tool(keys);
}

void Type(const std::string& text)
{
    Tool({"xdotool", "type", "--delay", "60", text});
}

pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& env = {})
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e)
        envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t& pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

bool ReadTiff(const std::string& path, std::int64_t& w, std::int64_t& h, std::vector<std::uint32_t>& pixels)
{
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif)
        return false;
    std::uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th);
    std::vector<std::uint32_t> rgba(std::size_t(tw) * th);
    const bool ok = TIFFReadRGBAImageOriented(tif, tw, th, rgba.data(), ORIENTATION_TOPLEFT, 0) != 0;
    TIFFClose(tif);
    w = tw;
    h = th;
    pixels.resize(rgba.size());
    for (std::size_t i = 0; i < rgba.size(); ++i)
        pixels[i] = TIFFGetR(rgba[i]) << 16 | TIFFGetG(rgba[i]) << 8 | TIFFGetB(rgba[i]);
    return ok;
}

class FramingOnAScaledScreen : public testing::Test {
protected:
    void SetUp() override
    {
        if (!x11test::UseTestDisplay())
            GTEST_SKIP() << "no test display (TILMAK_TEST_XVFB)";
        m_dir = x11test::TempPath("framing");
        fs::create_directories(m_dir);
        fs::copy_file(TILMAK_EXECUTABLE, m_dir + "/tilmak", fs::copy_options::overwrite_existing);
        // No snapping to edges: the mouse alone decides where the frame goes.
        std::ofstream(m_dir + "/rc.xml")
            << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
               "<resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>"
               "<focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>"
               "<placement><policy>Smart</policy></placement></openbox_config>\n";
        m_wm = Spawn({"openbox", "--config-file", m_dir + "/rc.xml"});
        ASSERT_GT(m_wm, 0) << "cannot start openbox";
        ASSERT_TRUE(WaitFor([] {
            return x11test::Output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                   std::string::npos;
        })) << "openbox did not start";
    }
    void TearDown() override
    {
        Stop(m_program);
        Stop(m_wm);
        x11test::Run({"xrdb", "-remove"});
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::string m_dir;
    pid_t m_wm = 0;
    pid_t m_program = 0;
};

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

        std::int64_t w = 0, h = 0;
        std::vector<std::uint32_t> saved;
        ASSERT_TRUE(ReadTiff(tiff, w, h, saved));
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
