// The program's framing window as an X11 client of the XWayland of a sway session: its windows
// are X11 windows there, decorated by sway.
#include <cstdio>
#include <cstdlib>

#include "qtapplication.h"
#include "testmain.h"
#include "testsession.h"

namespace {

bool UseXWaylandOfTheSession()
{
    if (!desktoptest::UseTheFixturesSession())
        return false;
    const char* x11 = std::getenv("XWAYLAND_DISPLAY");
    if (!x11 || !*x11) {
        std::fprintf(stderr, "the session has no XWayland (XWAYLAND_DISPLAY)\n");
        return false;
    }
    setenv("DISPLAY", x11, 1);
    return true;
}

} // namespace

TILMAK_TEST_MAIN(.prepare = UseXWaylandOfTheSession, .qtPlatform = "xcb",
                 .application = tilmaktest::WidgetsApplication);
