// The X11 tests run on the private Xvfb that CTest starts for them, in a QApplication on that
// server (the xcb platform, whatever the environment says) for those of the Qt side.
#include "qtapplication.h"
#include "testmain.h"
#include "x11testing.h"

TILMAK_TEST_MAIN(.prepare = x11test::UseTestDisplay, .qtPlatform = "xcb",
                 .application = tilmaktest::WidgetsApplication);
