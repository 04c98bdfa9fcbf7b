// The application tests run in a QApplication on Qt's offscreen platform unless told otherwise
// (the notice's under dbus-run-session too; the program on a real X server has its own executable).
#include "qtapplication.h"
#include "testmain.h"

TILMAK_TEST_MAIN(.defaultQtPlatform = "offscreen", .application = tilmaktest::WidgetsApplication);
