// imv, the map program of the Wayland tests (and, as imv-x11, of some X11 ones): it shows a
// picture at 100 %, filling a tiled compositor's only output (a single window without borders),
// starts with the picture centred and pans it with left-button drags, without stopping at its
// edges.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/screen.h"
#include "platform/sim/mappicture.h"

namespace desktoptest {

class Imv {
public:
    // extra: more options for imv (-f: full screen, where the compositor does not tile); program:
    // imv's build for the window system (imv-x11 on an X server).
    explicit Imv(const IMapPicture& picture, std::vector<std::string> extra = {},
                 const std::string& program = "imv-wayland");
    ~Imv();
    Imv(const Imv&) = delete;
    Imv& operator=(const Imv&) = delete;

    // Where the picture's top-left pixel stands on the screen, found near where imv centres it
    // on a screen of the given size; false when the picture is not (yet) there.
    bool Locate(IScreen& screen, const IMapPicture& picture, ScreenSize size, std::int64_t& x, std::int64_t& y) const;

    // Where the picture's top-left pixel stands, wherever imv has put it, once imv has settled:
    // found at the same place twice, half a second apart, within the time given. On a scaled
    // output imv centres its first picture in whatever size it believes its window has then (its
    // own first size, or the compositor's units taken as pixels) and keeps it there.
    bool LocateSettled(IScreen& screen, const IMapPicture& picture, std::int64_t& x, std::int64_t& y,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    // The picture found around the middle of the screen, at any place where it covers it.
    static bool LocateAnywhere(IScreen& screen, const IMapPicture& picture, std::int64_t& x, std::int64_t& y);

    std::string m_path;
    pid_t m_pid = -1;
};

} // namespace desktoptest
