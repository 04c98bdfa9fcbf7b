// The dialogs' tests on a private Xvfb run in a QApplication on that server (the xcb platform,
// whatever the environment says); the program they start runs there too.
#include "qtapplication.h"
#include "testmain.h"
#include "x11testing.h"

TILMAK_TEST_MAIN(.prepare = x11test::UseTestDisplay, .qtPlatform = "xcb",
                 .application = tilmaktest::WidgetsApplication);
