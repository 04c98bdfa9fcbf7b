// A web map for the X11 tests: Chromium showing the local page latemap/latemap.html (Leaflet from
// the system, no network), whose tiles arrive 200-800 ms after each pan, and the picture the page
// draws, so that a test knows every pixel of the map.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/rect.h"
#include "platform/screen.h"
#include "platform/sim/mappicture.h"
#include "x11testing.h"

extern char** environ;

namespace x11test {

// The page's picture (its pixel() in JavaScript): a hash of each pixel's position, in pairs of
// pixels with a fine grain between the two, without end; with colours (the page's colours=), each
// pixel is the one of them its hash picks. Map pixel (0, 0) is where the page opens.
class CLateMapPicture : public IMapPicture {
public:
    CLateMapPicture(std::int64_t w, std::int64_t h, std::vector<std::uint32_t> colours = {})
        : m_w(w), m_h(h), m_colours(std::move(colours))
    {}
    std::int64_t GetWidth() const override { return m_w; }
    std::int64_t GetHeight() const override { return m_h; }
    void ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const override
    {
        for (std::int64_t i = 0; i < n; ++i) {
            const std::uint32_t h = Hash(x + i, y);
            out[i] = m_colours.empty() ? h & 0xFFFFFFu : m_colours[h % m_colours.size()];
        }
    }
    static std::uint32_t Pixel(std::int64_t x, std::int64_t y) { return Hash(x, y) & 0xFFFFFFu; }
    // The page's colours= for this picture's colours (0x00RRGGBB each).
    std::string ColoursQuery() const
    {
        std::string q = "colours=";
        char hex[8];
        for (std::uint32_t c : m_colours) {
            std::snprintf(hex, sizeof hex, "%06x", c & 0xFFFFFFu);
            q += hex;
        }
        return q;
    }

private:
    static std::uint32_t Hash(std::int64_t x, std::int64_t y)
    {
        std::uint32_t h = std::uint32_t(x >> 1) * 0x9E3779B1u ^ std::uint32_t(y >> 1) * 0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        return h ^ (std::uint32_t(x & 1) * 0x10u + std::uint32_t(y & 1) * 0x1000u);
    }

    std::int64_t m_w, m_h;
    std::vector<std::uint32_t> m_colours;
};

// What a test page's title says (latemap.html, olmap.html): where the map stands, in pixels from
// where the page opened, and how many of its moves have ended. Empty while the title says
// something else.
struct PageState {
    std::int64_t x = 0;
    std::int64_t y = 0;
    int moves = 0;
};
inline std::optional<PageState> ParsePageTitle(const std::string& title)
{
    const std::size_t at = title.find(" at ");
    if (at == std::string::npos)
        return std::nullopt;
    long long x = 0, y = 0;
    int moves = 0;
    if (std::sscanf(title.c_str() + at, " at %lld,%lld moves %d", &x, &y, &moves) != 3)
        return std::nullopt;
    return PageState{x, y, moves};
}

// A window's title as its program set it last (_NET_WM_NAME), read on the given connection: quick
// enough to follow a page's title while a drag glides.
inline std::string WindowTitle(Display* d, unsigned long id)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, id, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return title;
}

// Chromium in an application window filling the screen from its top-left corner, at exactly 100 %
// (no device scaling, sRGB, software drawing), with a private profile that is removed afterwards,
// and nothing of its own over the page (no first-run pages, bubbles or bars). Ended with its
// process group when the object goes.
class Chromium {
public:
    Chromium(const std::string& url, int width, int height)
    {
        char dir[] = "/tmp/tilmak-chromium-XXXXXX";
        if (!mkdtemp(dir)) {
            ADD_FAILURE() << "cannot make a profile folder";
            return;
        }
        m_profile = dir;
        std::vector<std::string> args = {
            "chromium",
            "--user-data-dir=" + m_profile,
            // The tests run as root in containers, where the sandbox cannot start; --test-type
            // keeps the bar that warns of it off the page.
            "--no-sandbox",
            "--test-type",
            "--force-device-scale-factor=1",
            "--force-color-profile=srgb",
            "--disable-gpu",
            "--disable-smooth-scrolling",
            "--hide-scrollbars",
            "--no-first-run",
            "--no-default-browser-check",
            "--noerrdialogs",
            "--disable-session-crashed-bubble",
            "--disable-extensions",
            "--disable-sync",
            "--disable-component-update",
            "--disable-background-networking",
            "--disable-features=Translate,MediaRouter,OptimizationHints",
            "--password-store=basic",
            "--window-position=0,0",
            "--window-size=" + std::to_string(width) + "," + std::to_string(height),
            "--app=" + url,
        };
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP); // its helpers go with it
        posix_spawnattr_setpgroup(&attr, 0);
        if (posix_spawnp(&m_pid, "chromium", &actions, &attr, argv.data(), environ) != 0) {
            ADD_FAILURE() << "cannot start chromium";
            m_pid = 0;
        }
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Chromium()
    {
        if (m_pid > 0) {
            kill(-m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            kill(-m_pid, SIGKILL); // helpers that outlived it
        }
        std::error_code ec;
        if (!m_profile.empty())
            std::filesystem::remove_all(m_profile, ec);
    }
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    bool IsRunning() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

private:
    std::string m_profile;
    pid_t m_pid = 0;
};

// openbox managing the test display's windows while the object lives, as a user's window manager
// would: Chromium's window gets a frame with a title bar, so the page stands lower than the
// window's place. Started once it has taken over the display.
class Openbox {
public:
    Openbox() : m_config(TempPath("openbox-rc.xml"))
    {
        std::ofstream(m_config) << "<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                                   "<focus><focusNew>yes</focusNew></focus></openbox_config>\n";
        char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--config-file"), m_config.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, "openbox", &actions, nullptr, argv, environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        // A window manager that ran before leaves its check window's id on the root: this one has
        // taken over once the window the root names says it is openbox.
        m_running = m_pid > 0 && WaitFor([] {
                        const std::string check = Output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
                        const std::size_t hash = check.find("window id # ");
                        return hash != std::string::npos &&
                               Output({"xprop", "-id", check.substr(hash + 12), "_NET_WM_NAME"}).find("\"Openbox\"") !=
                                   std::string::npos;
                    });
    }
    ~Openbox()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        std::remove(m_config.c_str());
    }
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;

    bool IsRunning() const { return m_running; }

private:
    std::string m_config;
    pid_t m_pid = 0;
    bool m_running = false;
};

// The page's map on the screen: inside the magenta frame the page draws around it, found along
// the screen's middle row and column. Empty until the page shows its frame.
inline std::optional<CRect> FindLateMap(IScreen& screen)
{
    const ScreenSize size = screen.GetScreenSize();
    auto grab = screen.Grab(CRect(0, 0, size.cx, size.cy));
    if (!grab)
        return std::nullopt;
    const auto at = [&](std::int64_t x, std::int64_t y) {
        return reinterpret_cast<const std::uint32_t*>(grab->GetBits() + y * grab->GetStride())[x] & 0xFFFFFF;
    };
    constexpr std::uint32_t kFrame = 0xFF00FF;
    // Along a line: the end of the first run of frame pixels, and the start of the next.
    const auto inside = [&](std::int64_t n, auto pixel) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
        std::int64_t i = 0;
        while (i < n && pixel(i) != kFrame)
            ++i;
        while (i < n && pixel(i) == kFrame)
            ++i;
        const std::int64_t begin = i;
        // A map pixel may be magenta too: the frame is 16 of them in a row.
        for (; i + 16 <= n; ++i) {
            bool frame = true;
            for (std::int64_t k = 0; k < 16 && frame; ++k)
                frame = pixel(i + k) == kFrame;
            if (frame)
                break;
        }
        if (begin >= n || i + 16 > n || i - begin < 100)
            return std::nullopt;
        return std::pair{begin, i};
    };
    const auto h = inside(size.cx, [&](std::int64_t x) { return at(x, size.cy / 2); });
    const auto v = inside(size.cy, [&](std::int64_t y) { return at(size.cx / 2, y); });
    if (!h || !v)
        return std::nullopt;
    return CRect(static_cast<int>(h->first), static_cast<int>(v->first), static_cast<int>(h->second),
                 static_cast<int>(v->second));
}

} // namespace x11test
