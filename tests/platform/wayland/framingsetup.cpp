// The program's framing window runs as a native Wayland client of the test's session, in a
// QApplication on Qt's wayland platform, in Chinese.
#include <cstdlib>

#include "qtapplication.h"
#include "testmain.h"
#include "testsession.h"

namespace {

bool UseTheSessionInChinese()
{
    setenv("LANG", "zh_CN.UTF-8", 1);
    return desktoptest::UseTheFixturesSession();
}

} // namespace

TILMAK_TEST_MAIN(.prepare = UseTheSessionInChinese, .qtPlatform = "wayland",
                 .application = tilmaktest::WidgetsApplication);
