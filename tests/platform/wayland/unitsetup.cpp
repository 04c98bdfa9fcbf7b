// The tests that need no compositor, the stand-in portals' among them, run in a Qt event loop for
// D-Bus.
#include "qtapplication.h"
#include "testmain.h"

TILMAK_TEST_MAIN(.application = tilmaktest::CoreApplication);
