#include "testdesktop.h"

#include <cstdio>
#include <string>

#include "desktopsession.h"

namespace {

std::string g_desktop; // the one attached

} // namespace

bool AttachTestDesktop(const std::string& name)
{
    g_desktop = name;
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
    std::fprintf(stderr, "No desktop named (--desktop=sim, x11, sway, gnome or kwin): run these tests through "
                         "ctest, which starts each desktop's session.\n");
    return false;
}

std::unique_ptr<ITestDesktop> MakeTestDesktop()
{
    const std::string& name = g_desktop;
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
