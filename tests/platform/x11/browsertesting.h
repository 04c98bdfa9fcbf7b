// A web map for the X11 tests: Chromium showing the local page latemap/latemap.html (Leaflet from
// the system, no network), whose tiles arrive 200-800 ms after each pan, and the picture the page
// draws, so that a test knows every pixel of the map.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/rect.h"
#include "platform/screen.h"
#include "platform/sim/mappicture.h"

extern char** environ;

namespace x11test {

// The page's picture (its pixel() in JavaScript): a hash of each pixel's position, in pairs of
// pixels with a fine grain between the two, without end. Map pixel (0, 0) is where the page opens.
class CLateMapPicture : public IMapPicture {
public:
    CLateMapPicture(std::int64_t w, std::int64_t h) : m_w(w), m_h(h) {}
    std::int64_t GetWidth() const override { return m_w; }
    std::int64_t GetHeight() const override { return m_h; }
    void ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const override
    {
        for (std::int64_t i = 0; i < n; ++i)
            out[i] = Pixel(x + i, y);
    }
    static std::uint32_t Pixel(std::int64_t x, std::int64_t y)
    {
        std::uint32_t h = std::uint32_t(x >> 1) * 0x9E3779B1u ^ std::uint32_t(y >> 1) * 0x85EBCA77u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        return (h ^ (std::uint32_t(x & 1) * 0x10u + std::uint32_t(y & 1) * 0x1000u)) & 0xFFFFFFu;
    }

private:
    std::int64_t m_w, m_h;
};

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
