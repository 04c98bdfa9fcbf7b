// The tests in a private headless session run in a Qt event loop for the services' sockets,
// timers and D-Bus signals; listing them needs no session.
#include "qtapplication.h"
#include "testmain.h"
#include "testsession.h"

TILMAK_TEST_MAIN(.prepare = desktoptest::UseTheFixturesSession, .application = tilmaktest::CoreApplication);
