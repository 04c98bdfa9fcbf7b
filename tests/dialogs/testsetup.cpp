// The dialogs' tests run in a QApplication on Qt's offscreen platform unless told otherwise (those
// on a real X server have their own executable).
#include "qtapplication.h"
#include "testmain.h"

TILMAK_TEST_MAIN(.defaultQtPlatform = "offscreen", .application = tilmaktest::WidgetsApplication);
