// The program's framing window runs as a native Wayland client of the test's session, in a
// QApplication on Qt's wayland platform.
#include "qtapplication.h"
#include "testmain.h"
#include "testsession.h"

TILMAK_TEST_MAIN(.prepare = desktoptest::UseTheFixturesSession, .qtPlatform = "wayland",
                 .application = tilmaktest::WidgetsApplication);
