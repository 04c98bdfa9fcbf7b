// What the tests under a real window manager share: openbox started on the test display for a
// fixture, the windows' rectangles as X has them (a client's, and that of the frame openbox put
// around it), the active window, whether the screen shows a map picture at a place, mouse drags
// and keys through xdotool, and programs started with extra environment.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "imaging/palettes.h"
#include "platform/rect.h"
#include "x11testing.h"

inline std::ostream& operator<<(std::ostream& os, const CRect& rc)
{
    return os << "(" << rc.left << ", " << rc.top << ", " << rc.right << ", " << rc.bottom << ")";
}

namespace wmtest {

using x11test::Tool;

inline std::vector<RGBQUAD> MapColours()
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
inline Window FrameOf(Display* d, Window w)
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

inline CRect RootRect(Display* d, Window w)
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
inline CRect FrameRect(x11test::Client& c, unsigned long client)
{
    XSync(c.d, False);
    return RootRect(c.d, FrameOf(c.d, client));
}

inline CRect ClientRect(x11test::Client& c, unsigned long client)
{
    XSync(c.d, False);
    return RootRect(c.d, client);
}

// The rectangle once it has stopped changing for a while (a window manager answers late).
inline CRect SettledFrameRect(x11test::Client& c, unsigned long client)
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
inline unsigned long ActiveWindow(x11test::Client& c)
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
inline bool Shows(x11test::Client& c, const IMapPicture& picture, const CRect& area, std::int64_t ox, std::int64_t oy)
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

inline void Drag(int x0, int y0, int x1, int y1)
{
    auto s = [](int v) { return std::to_string(v); };
    Tool({"xdotool",        "mousemove", s(x0),     s(y0),       "sleep",     "0.15",
          "mousedown",      "1",         "sleep",   "0.15",      "mousemove", s((x0 + x1) / 2),
          s((y0 + y1) / 2), "sleep",     "0.15",    "mousemove", s(x1),       s(y1),
          "sleep",          "0.25",      "mouseup", "1",         "sleep",     "0.15"});
}

inline void Keys(unsigned long window, std::vector<std::string> keys)
{
    Tool({"xdotool", "windowactivate", "--sync", std::to_string(window)});
    keys.insert(keys.begin(), {"xdotool", "key", "--delay", "150"});
    Tool(keys);
}

inline void Type(const std::string& text)
{
    Tool({"xdotool", "type", "--delay", "60", text});
}

inline pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& env = {})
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

inline void Stop(pid_t& pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    pid = 0;
}

// A test on the test display under openbox, with a folder of its own (m_dir) for the window
// manager's configuration, a copy of the program and its settings file. Focus goes to new windows
// and to a window clicked; nothing snaps to edges, so the mouse alone decides where a frame goes.
class OpenboxTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!x11test::UseTestDisplay())
            GTEST_SKIP() << "no test display (TILMAK_TEST_XVFB)";
        m_dir = x11test::TempPath("openbox");
        std::filesystem::create_directories(m_dir);
        std::filesystem::copy_file(TILMAK_EXECUTABLE, m_dir + "/tilmak",
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(m_dir + "/rc.xml")
            << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
               "<resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>"
               "<focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>"
               "<placement><policy>Smart</policy></placement></openbox_config>\n";
        // A window manager that ran before leaves its check window's id on the root: this one has
        // taken over once the window the root names is there and says it is openbox.
        m_wm = Spawn({"openbox", "--config-file", m_dir + "/rc.xml"});
        ASSERT_GT(m_wm, 0) << "cannot start openbox";
        ASSERT_TRUE(x11test::WaitFor([&] {
            const std::string check = x11test::Output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
            const std::size_t hash = check.find("window id # ");
            if (hash == std::string::npos)
                return false;
            const std::string id = check.substr(hash + 12);
            return x11test::Output({"xprop", "-id", id, "_NET_WM_NAME"}).find("\"Openbox\"") != std::string::npos;
        })) << "openbox did not start";
    }
    void TearDown() override
    {
        Stop(m_program);
        Stop(m_wm);
        x11test::Run({"xrdb", "-remove"});
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    std::string m_dir;
    pid_t m_wm = 0;
    pid_t m_program = 0;
};

} // namespace wmtest
