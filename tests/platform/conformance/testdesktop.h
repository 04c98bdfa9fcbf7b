// A desktop the screen and pointer conformance suite runs on: the session a CTest fixture started
// (or the simulated desktop), its map program, and the program's own backend there, started as
// the program starts it. The command line's --desktop=NAME names it: sim, x11, sway, gnome or kwin.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/rect.h"
#include "platform/screen.h"
#include "platform/sim/mappicture.h"

class ITestDesktop {
public:
    virtual ~ITestDesktop() = default;

    // The screen's size the session was made with.
    virtual ScreenSize GetSessionSize() const = 0;
    // Shows picture in the session's map program, centred, filling the screen where the desktop
    // lets it; left-button drags pan it.
    virtual void ShowMap(const IMapPicture& picture) = 0;
    // The backend, opened and started as the program does it; null when it did not (the test has
    // been told why).
    virtual IPlatformBackend* StartBackend() = 0;

    // The part of a screen of this size that the map program's map covers wherever its window
    // stands (the whole screen unless the desktop keeps a strip of its own).
    virtual CRect GetMapArea(ScreenSize size) const { return CRect(0, 0, size.cx, size.cy); }
    // A grab of rc through the backend's screen, with what only this desktop tells of a grab
    // checked as well.
    virtual std::unique_ptr<CScreenBitmap> Grab(IScreen& screen, const CRect& rc) { return screen.Grab(rc); }
    // The screen as the desktop itself shows it, beside the backend, to compare the backend's grabs
    // with; null where the test has no such view.
    virtual IScreen* GetOwnView() { return nullptr; }
    // Whether the backend's clock is the system's (the simulated desktop's runs as the test lets
    // it).
    virtual bool HasRealTime() const { return true; }
};

// Points the test process at the desktop named (sim, x11, sway, gnome, kwin); false (with why, on
// the error output) when there is none to run on.
bool AttachTestDesktop(const std::string& name);
// The desktop attached.
std::unique_ptr<ITestDesktop> MakeTestDesktop();

// The desktops, one file each.
std::unique_ptr<ITestDesktop> MakeSimTestDesktop();
std::unique_ptr<ITestDesktop> MakeX11TestDesktop();
std::unique_ptr<ITestDesktop> MakeSwayTestDesktop();
std::unique_ptr<ITestDesktop> MakeGnomeTestDesktop();
std::unique_ptr<ITestDesktop> MakeKWinTestDesktop();
bool AttachX11TestDesktop();
