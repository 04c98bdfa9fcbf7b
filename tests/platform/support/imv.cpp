#include "imv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

#include <QImage>

#include "desktopsession.h"
#include "mapscreen.h"

namespace desktoptest {

Imv::Imv(const IMapPicture& picture, std::vector<std::string> extra, const std::string& program)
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

Imv::~Imv()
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

bool Imv::Locate(IScreen& screen, const IMapPicture& picture, ScreenSize size, std::int64_t& x, std::int64_t& y) const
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

bool Imv::LocateSettled(IScreen& screen, const IMapPicture& picture, std::int64_t& x, std::int64_t& y,
                        std::chrono::milliseconds timeout) const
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

bool Imv::LocateAnywhere(IScreen& screen, const IMapPicture& picture, std::int64_t& x, std::int64_t& y)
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

} // namespace desktoptest
