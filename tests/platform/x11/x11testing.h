// What the X11 tests share: the private Xvfb that CTest starts for them, a connection of the test's
// own for drawing windows of known pixels and for playing another program, running xdotool and
// xmodmap, and a map program (feh) showing a generated picture.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/rect.h"
#include "platform/screen.h"
#include "platform/sim/mappicture.h"
#include "waitfor.h"

extern char** environ;

namespace x11test {

// The program chooses its language from the locale, and the tests check its Chinese texts: they
// run it in Chinese whatever the session's locale is. A test of another language sets its own.
inline void UseChineseLocale()
{
    setenv("LANG", "zh_CN.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
}

// The program keeps a running capture in XDG_STATE_HOME: the programs a test starts keep theirs in
// a fresh folder of the test's process (one per call, removed when the process ends), never in the
// user's, where a capture left by a program a test ended would be offered to every later program.
inline void UsePrivateStateFolder()
{
    static struct Folders {
        std::vector<std::string> paths;
        ~Folders()
        {
            std::error_code ec;
            for (const std::string& path : paths)
                std::filesystem::remove_all(path, ec);
        }
    } folders;
    char name[] = "/tmp/tilmak-test-state-XXXXXX";
    if (!mkdtemp(name))
        return;
    folders.paths.push_back(name);
    setenv("XDG_STATE_HOME", name, 1);
}

// Points DISPLAY at the Xvfb named by TILMAK_TEST_XVFB (a file the fixture wrote). Never falls
// back to the user's display: without the file the tests do not run.
inline bool UseTestDisplay()
{
    const char* file = std::getenv("TILMAK_TEST_XVFB");
    std::string display;
    if (file)
        std::ifstream(file) >> display;
    if (display.empty()) {
        std::fprintf(stderr, "No test X server: run these tests through ctest, which starts Xvfb "
                             "(TILMAK_TEST_XVFB names the file with its display).\n");
        return false;
    }
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_SESSION_TYPE");
    UseChineseLocale();
    UsePrivateStateFolder();
    return true;
}

using tilmaktest::WaitFor;

// Whether the screen's rectangle rc shows the picture from (ox, oy), pixel for pixel; every
// rowStep-th row only, for a quicker look.
inline bool ShowsPicture(IScreen& screen, const CRect& rc, const IMapPicture& picture, std::int64_t ox, std::int64_t oy,
                         std::int64_t rowStep = 1)
{
    auto bitmap = screen.Grab(rc);
    if (!bitmap)
        return false;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(bitmap->GetWidth()));
    for (std::int64_t y = 0; y < bitmap->GetHeight(); y += rowStep) {
        picture.ReadRow(ox, oy + y, bitmap->GetWidth(), row.data());
        const auto* p = reinterpret_cast<const std::uint32_t*>(bitmap->GetBits() + y * bitmap->GetStride());
        for (std::int64_t x = 0; x < bitmap->GetWidth(); ++x)
            if ((p[x] & 0xFFFFFF) != row[static_cast<std::size_t>(x)])
                return false;
    }
    return true;
}

// Runs a program on the test display and waits for it; its exit status (-1 when it did not run).
inline int Run(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void Xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(Run(args), 0) << "xdotool " << args[1];
}

// A command line of helper programs (xdotool, xwininfo ...) run through the shell, its output
// without the final line break; the arguments are quoted, never interpreted.
inline std::string Output(const std::vector<std::string>& args)
{
    auto quote = [](const std::string& s) {
        std::string q = "'";
        for (char c : s)
            q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string cmd;
    for (const std::string& a : args)
        cmd += quote(a) + " ";
    cmd += "2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

inline void Tool(std::vector<std::string> args)
{
    ASSERT_EQ(Run(args), 0) << args[0] << " " << (args.size() > 1 ? args[1] : "");
}

// The first visible window whose caption matches, as xdotool finds it; 0 when there is none.
inline unsigned long FindWindow(const std::string& regex)
{
    const std::string out = Output({"xdotool", "search", "--onlyvisible", "--name", regex});
    return out.empty() ? 0 : std::stoul(out.substr(0, out.find('\n')));
}

inline unsigned long WaitForWindow(const std::string& regex,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(15))
{
    unsigned long id = 0;
    WaitFor([&] { return (id = FindWindow(regex)) != 0; }, timeout);
    return id;
}

// A connection of the test's own, standing for another program on the display.
struct Client {
    Display* d = XOpenDisplay(nullptr);
    Client() { EXPECT_NE(d, nullptr) << "cannot open the test display"; }
    ~Client()
    {
        if (d)
            XCloseDisplay(d);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    int Screen() const { return DefaultScreen(d); }
    Window Root() const { return DefaultRootWindow(d); }
    Visual* TheVisual() const { return DefaultVisual(d, Screen()); }
    int Depth() const { return DefaultDepth(d, Screen()); }
    int Width() const { return DisplayWidth(d, Screen()); }
    int Height() const { return DisplayHeight(d, Screen()); }
};

// A window of known pixels: raw pixel values of the server's own layout, so every bit of every
// channel is exercised, and the colour the server says each value stands for. On a screen whose
// pixels index a colour map, the window's pixels are colour map cells of its own, which it can
// give other colours later, as programs on such screens do.
struct PatternWindow {
    Client& c;
    int x, y, w, h;
    Window win = 0;
    Pixmap pixmap = 0;
    std::vector<unsigned long> values;  // row-major pixel values
    std::vector<std::uint32_t> colours; // 0x00RRGGBB, as the server reports them, 8 bits a channel
    std::vector<unsigned long> cells;   // colour map cells of ours (indexed screens only)
    std::uint32_t s;

    PatternWindow(Client& client, int px, int py, int pw, int ph, std::uint32_t seed)
        : c(client), x(px), y(py), w(pw), h(ph), s(seed * 2654435761u + 1)
    {
        Display* d = c.d;
        const Visual* v = c.TheVisual();
        if (IsIndexed()) {
            cells.resize(64);
            unsigned long planes = 0;
            while (!cells.empty() && !XAllocColorCells(d, Colormap(), False, &planes, 0, cells.data(),
                                                       static_cast<unsigned>(cells.size())))
                cells.resize(cells.size() / 2);
            EXPECT_FALSE(cells.empty()) << "no colour map cells to draw with";
            StoreColours();
        }
        const unsigned long all = v->red_mask | v->green_mask | v->blue_mask;
        values.resize(static_cast<std::size_t>(w * h));
        for (unsigned long& value : values) {
            const std::uint32_t r = Next();
            value = IsIndexed() ? (cells.empty() ? 0 : cells[r % cells.size()]) : (r ^ (r >> 13) ^ (r << 7)) & all;
        }
        QueryColours();

        XImage* image = XCreateImage(d, c.TheVisual(), static_cast<unsigned>(c.Depth()), ZPixmap, 0, nullptr,
                                     static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
        image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line) * h, 1));
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                XPutPixel(image, i, j, values[static_cast<std::size_t>(j * w + i)]);
        pixmap = XCreatePixmap(d, c.Root(), static_cast<unsigned>(w), static_cast<unsigned>(h),
                               static_cast<unsigned>(c.Depth()));
        GC gc = XCreateGC(d, pixmap, 0, nullptr);
        XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
        XFreeGC(d, gc);
        XDestroyImage(image);

        // The server paints a background pixmap itself when the window is mapped: the pixels
        // are on the screen once the map request has been handled.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixmap = pixmap;
        win = XCreateWindow(d, c.Root(), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, c.Depth(),
                            InputOutput, c.TheVisual(), CWOverrideRedirect | CWBackPixmap, &attributes);
        XMapRaised(d, win);
        XSync(d, False);
    }
    ~PatternWindow()
    {
        XDestroyWindow(c.d, win);
        XFreePixmap(c.d, pixmap);
        if (!cells.empty())
            XFreeColors(c.d, Colormap(), cells.data(), static_cast<int>(cells.size()), 0);
        XSync(c.d, False);
    }

    bool IsIndexed() const
    {
        const int cls = c.TheVisual()->c_class;
        return cls != TrueColor && cls != DirectColor;
    }
    // Gives the window's colour map cells new colours: the same pixels now show other colours.
    // False on a screen without a colour map to change.
    bool Recolour()
    {
        if (!IsIndexed())
            return false;
        StoreColours();
        QueryColours();
        XSync(c.d, False);
        return true;
    }

    // The colour at (i, j) of the window.
    std::uint32_t At(int i, int j) const { return colours[static_cast<std::size_t>(j * w + i)]; }

private:
    ::Colormap Colormap() const { return DefaultColormap(c.d, c.Screen()); }
    std::uint32_t Next()
    {
        s = s * 1664525u + 1013904223u;
        return s;
    }
    void StoreColours()
    {
        std::vector<XColor> entries(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::uint32_t r = Next();
            entries[i].pixel = cells[i];
            entries[i].red = static_cast<unsigned short>(r);
            entries[i].green = static_cast<unsigned short>(r >> 8);
            entries[i].blue = static_cast<unsigned short>(r >> 16);
            entries[i].flags = DoRed | DoGreen | DoBlue;
        }
        XStoreColors(c.d, Colormap(), entries.data(), static_cast<int>(entries.size()));
    }
    void QueryColours()
    {
        std::vector<XColor> query(values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            query[i].pixel = values[i];
        XQueryColors(c.d, Colormap(), query.data(), static_cast<int>(query.size()));
        colours.clear();
        for (const XColor& q : query)
            colours.push_back(std::uint32_t(q.red >> 8) << 16 | std::uint32_t(q.green >> 8) << 8 | (q.blue >> 8));
    }
};

// A picture whose every pixel says where it is: red and green are the low 8 bits of x and y, blue
// holds their next 4 bits. One grabbed pixel tells which part of the picture is on the screen.
class CCoordinatePicture : public IMapPicture {
public:
    CCoordinatePicture(std::int64_t w, std::int64_t h) : m_w(w), m_h(h) {}
    std::int64_t GetWidth() const override { return m_w; }
    std::int64_t GetHeight() const override { return m_h; }
    void ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const override
    {
        for (std::int64_t i = 0; i < n; ++i)
            out[i] = Encode(x + i, y);
    }
    static std::uint32_t Encode(std::int64_t x, std::int64_t y)
    {
        return std::uint32_t(x & 0xFF) << 16 | std::uint32_t(y & 0xFF) << 8 |
               std::uint32_t(((x >> 8) & 0xF) | ((y >> 8) & 0xF) << 4);
    }
    // The picture position of a colour, or (-1, -1) when the colour cannot be one of ours.
    static std::pair<std::int64_t, std::int64_t> Decode(std::uint32_t rgb)
    {
        const std::int64_t x = ((rgb >> 16) & 0xFF) | std::int64_t(rgb & 0xF) << 8;
        const std::int64_t y = ((rgb >> 8) & 0xFF) | std::int64_t((rgb >> 4) & 0xF) << 8;
        return {x, y};
    }

private:
    std::int64_t m_w, m_h;
};

// Writes a picture as a binary PPM file.
inline bool WritePpm(const IMapPicture& picture, const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.GetWidth() << " " << picture.GetHeight() << "\n255\n";
    std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.GetWidth()));
    std::vector<char> bytes(row.size() * 3);
    for (std::int64_t y = 0; y < picture.GetHeight(); ++y) {
        picture.ReadRow(0, y, picture.GetWidth(), row.data());
        for (std::size_t i = 0; i < row.size(); ++i) {
            bytes[i * 3] = static_cast<char>(row[i] >> 16);
            bytes[i * 3 + 1] = static_cast<char>(row[i] >> 8);
            bytes[i * 3 + 2] = static_cast<char>(row[i]);
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return static_cast<bool>(out);
}

inline std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/tilmak-x11-" + std::to_string(::getpid()) + "-" + name;
}

// feh showing a picture at 100 % in a window of the given size and place: a map program whose map
// follows left-button drags exactly and stops at the picture's edges.
class Feh {
public:
    Feh(const IMapPicture& picture, int x, int y, int w, int h) : m_path(TempPath("map.ppm"))
    {
        if (!WritePpm(picture, m_path)) {
            ADD_FAILURE() << "cannot write " << m_path;
            return;
        }
        const std::string geometry =
            std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
        std::vector<std::string> args = {"feh", "--geometry", geometry, "--zoom", "100", "--no-menus", m_path};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, "feh", &actions, nullptr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start feh";
            m_pid = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Feh()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        std::remove(m_path.c_str());
    }
    Feh(const Feh&) = delete;
    Feh& operator=(const Feh&) = delete;

    bool IsRunning() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }
    // Stops feh where it is, or lets it go on: a stopped feh reads nothing, as one that has fallen
    // behind on a loaded desktop, and then finds every event made meanwhile waiting at once.
    void Freeze(bool bFrozen) const
    {
        if (m_pid > 0)
            kill(m_pid, bFrozen ? SIGSTOP : SIGCONT);
    }

private:
    std::string m_path;
    pid_t m_pid = 0;
};

} // namespace x11test
