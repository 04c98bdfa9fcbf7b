// The framework tests run in a QApplication on Qt's offscreen platform unless told otherwise.
#include "qtapplication.h"
#include "testmain.h"

TILMAK_TEST_MAIN(.defaultQtPlatform = "offscreen", .application = tilmaktest::WidgetsApplication);
