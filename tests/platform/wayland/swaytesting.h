// What the sway tests share: the private headless sway session that CTest starts for them,
// running tools in it (wtype types keys through the compositor's virtual keyboard), and a native
// Wayland map program (imv) showing a generated picture at 100 %.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QImage>

#include "imaging/rgbquad.h"
#include "platform/screen.h"
#include "platform/sim/mappicture.h"
#include "waitfor.h"

extern char** environ;

namespace swaytest {

// Takes the session's variables from the file named by the variable `fileVariable` (written by the
// fixture). Never falls back to the user's desktop: without the file the tests do not run.
inline bool UseTestSession(const char* fileVariable = "TILMAK_TEST_SWAY")
{
    const char* file = std::getenv(fileVariable);
    std::ifstream in(file ? file : "");
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        setenv(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), 1);
        ++found;
    }
    if (found < 3) {
        std::fprintf(stderr,
                     "No test session: run these tests through ctest, which starts one "
                     "(%s names the file with its variables).\n",
                     fileVariable);
        return false;
    }
    unsetenv("DISPLAY");
    // A running capture of a program a test starts is kept in the session's folder (gone with
    // the session), never offered to the user's own program.
    std::string state =
        std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") + "/tilmak-state-XXXXXX";
    if (mkdtemp(state.data()))
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    return true;
}

// A compositor drawing in software is slower than an X server: ten seconds unless told otherwise.
inline bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return tilmaktest::WaitFor(cond, timeout);
}

inline pid_t Spawn(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Runs a program in the session and waits for it; its exit status (-1 when it did not run).
inline int Run(std::vector<std::string> args)
{
    const pid_t pid = Spawn(std::move(args));
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/tilmak-sway-" + std::to_string(::getpid()) + "-" + name;
}

// The colours of the generated maps the whole-capture tests show: 63 of them, none black, no two
// alike, so that every overlap has features.
inline std::vector<RGBQUAD> MapColours()
{
    std::vector<RGBQUAD> colours;
    for (int i = 1; i < 64; ++i)
        colours.push_back(MakeRGB(std::uint8_t(i * 4), std::uint8_t(255 - i * 3), std::uint8_t((i * 37) % 256)));
    return colours;
}

// Whether a grab shows the picture from (ox, oy), pixel for pixel.
inline bool BitmapShows(const CScreenBitmap& bitmap, const IMapPicture& picture, std::int64_t ox, std::int64_t oy)
{
    std::vector<std::uint32_t> row(static_cast<std::size_t>(bitmap.GetWidth()));
    for (std::int64_t y = 0; y < bitmap.GetHeight(); ++y) {
        picture.ReadRow(ox, oy + y, bitmap.GetWidth(), row.data());
        const auto* p = reinterpret_cast<const std::uint32_t*>(bitmap.GetBits() + y * bitmap.GetStride());
        for (std::int64_t x = 0; x < bitmap.GetWidth(); ++x)
            if ((p[x] & 0xFFFFFF) != row[static_cast<std::size_t>(x)])
                return false;
    }
    return true;
}

// Whether rc of the screen shows the picture from (ox, oy), pixel for pixel.
inline bool Shows(IScreen& screen, const CRect& rc, const IMapPicture& picture, std::int64_t ox, std::int64_t oy)
{
    auto bitmap = screen.Grab(rc);
    return bitmap && BitmapShows(*bitmap, picture, ox, oy);
}

// Saves what the screen shows, for a look when a test fails.
inline void SaveScreen(IScreen& screen, const std::string& path)
{
    const ScreenSize size = screen.GetScreenSize();
    auto bitmap = screen.Grab(CRect(0, 0, size.cx, size.cy));
    if (!bitmap)
        return;
    QImage image(bitmap->GetBits(), int(bitmap->GetWidth()), int(bitmap->GetHeight()), int(bitmap->GetStride()),
                 QImage::Format_RGB32);
    image.save(QString::fromStdString(path));
}

// imv showing a picture at 100 %, filling sway's only output (a single tiled window without
// borders). It starts with the picture centred and pans it with left-button drags, without
// stopping at its edges.
class Imv {
public:
    // extra: more options for imv (-f: full screen, where the compositor does not tile); program:
    // imv's build for the window system (imv-x11 on an X server).
    explicit Imv(const IMapPicture& picture, std::vector<std::string> extra = {},
                 const std::string& program = "imv-wayland")
        : m_path(TempPath("map.png"))
    {
        QImage image(int(picture.GetWidth()), int(picture.GetHeight()), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            picture.ReadRow(0, y, image.width(), line);
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xFF000000u;
        }
        if (!image.save(QString::fromStdString(m_path), "PNG", 0)) {
            ADD_FAILURE() << "cannot write " << m_path;
            return;
        }
        std::vector<std::string> args{program, "-s", "none"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(m_path);
        m_pid = Spawn(args);
        EXPECT_GT(m_pid, 0) << program << " did not start";
    }
    ~Imv()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            // The next test's window must fill the output alone, not share it with this one.
            if (std::getenv("SWAYSOCK"))
                WaitFor([] { return Run({"sh", "-c", "swaymsg -t get_tree | grep -q '\"app_id\": \"imv\"'"}) == 1; });
        }
        std::remove(m_path.c_str());
    }
    Imv(const Imv&) = delete;
    Imv& operator=(const Imv&) = delete;

    // Where the picture's top-left pixel stands on the screen, found near where imv centres it
    // on a screen of the given size; false when the picture is not (yet) there.
    bool Locate(IScreen& screen, const IMapPicture& picture, ScreenSize size, std::int64_t& x, std::int64_t& y) const
    {
        const CRect probe(size.cx / 2 - 50, size.cy / 2 - 50, size.cx / 2 + 50, size.cy / 2 + 50);
        auto bitmap = screen.Grab(probe);
        if (!bitmap)
            return false;
        // imv centres the picture, though not always to the pixel, and its window does not always
        // fill the output at once: the picture is looked for around the centre.
        constexpr std::int64_t kReach = 64;
        const std::int64_t cx = (size.cx - picture.GetWidth()) / 2, cy = (size.cy - picture.GetHeight()) / 2;
        for (std::int64_t dy = -kReach; dy <= kReach; ++dy)
            for (std::int64_t dx = -kReach; dx <= kReach; ++dx)
                if (BitmapShows(*bitmap, picture, probe.left - (cx + dx), probe.top - (cy + dy))) {
                    x = cx + dx;
                    y = cy + dy;
                    return true;
                }
        return false;
    }

    // Where the picture's top-left pixel stands, wherever imv has put it, once imv has settled:
    // found at the same place twice, half a second apart, within the time given. On a scaled
    // output imv centres its first picture in whatever size it believes its window has then (its
    // own first size, or the compositor's units taken as pixels) and keeps it there.
    bool LocateSettled(IScreen& screen, const IMapPicture& picture, std::int64_t& x, std::int64_t& y,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) const
    {
        return WaitFor(
            [&] {
                std::int64_t x2 = 0, y2 = 0;
                if (!LocateAnywhere(screen, picture, x, y))
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                return LocateAnywhere(screen, picture, x2, y2) && x2 == x && y2 == y;
            },
            timeout);
    }

private:
    // The picture found around the middle of the screen, at any place where it covers it.
    static bool LocateAnywhere(IScreen& screen, const IMapPicture& picture, std::int64_t& x, std::int64_t& y)
    {
        const ScreenSize size = screen.GetScreenSize();
        const CRect probe(size.cx / 2 - 50, size.cy / 2 - 50, size.cx / 2 + 50, size.cy / 2 + 50);
        auto bitmap = screen.Grab(probe);
        if (!bitmap)
            return false;
        const std::uint32_t first = *reinterpret_cast<const std::uint32_t*>(bitmap->GetBits()) & 0xFFFFFF;
        for (std::int64_t py = 0; py + probe.Height() <= picture.GetHeight(); ++py)
            for (std::int64_t px = 0; px + probe.Width() <= picture.GetWidth(); ++px)
                if (picture.GetPixel(px, py) == first && BitmapShows(*bitmap, picture, px, py)) {
                    x = probe.left - px;
                    y = probe.top - py;
                    return true;
                }
        return false;
    }

    std::string m_path;
    pid_t m_pid = -1;
};

} // namespace swaytest
