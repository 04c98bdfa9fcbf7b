#include "testdesktop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktopsession.h"

namespace {

std::string DesktopName()
{
    const char* name = std::getenv("TILMAK_TEST_DESKTOP");
    return name ? name : "";
}

} // namespace

bool AttachTestDesktop()
{
    const std::string name = DesktopName();
    if (name == "sim")
        return true;
    if (name == "x11")
        return AttachX11TestDesktop();
    if (name == "sway")
        return desktoptest::UseTestSession("TILMAK_TEST_SWAY");
    if (name == "gnome")
        return desktoptest::UseTestSession("TILMAK_TEST_GNOME");
    if (name == "kwin")
        return desktoptest::UseTestSession("TILMAK_TEST_KWIN");
    std::fprintf(stderr, "TILMAK_TEST_DESKTOP names no desktop (sim, x11, sway, gnome, kwin): run these tests "
                         "through ctest, which starts each desktop's session.\n");
    return false;
}

std::unique_ptr<ITestDesktop> MakeTestDesktop()
{
    const std::string name = DesktopName();
    if (name == "x11")
        return MakeX11TestDesktop();
    if (name == "sway")
        return MakeSwayTestDesktop();
    if (name == "gnome")
        return MakeGnomeTestDesktop();
    if (name == "kwin")
        return MakeKWinTestDesktop();
    return MakeSimTestDesktop();
}
