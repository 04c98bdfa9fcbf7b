// The one main of the test executables, and how an executable says what its tests need of the
// process: a Qt application or none, Qt's platform plugin, a desktop session to attach to first.
// An executable that says nothing gets a plain GoogleTest main.
//
// One source file of the executable declares it, for example
//
//   TILMAK_TEST_MAIN(.application = tilmaktest::WidgetsApplication, .defaultQtPlatform = "offscreen");
//
// Listing the tests (CTest does it when they are built) sets up none of it, so it needs no display.
#pragma once

#include <memory>

namespace tilmaktest {

// Makes the application object the tests run in (WidgetsApplication, CoreApplication of the Qt
// part); it lives until the tests have run. argc is main's own, as Qt keeps a reference to it.
using ApplicationFactory = std::shared_ptr<void> (*)(int& argc, char** argv);

struct MainSetup {
    // Before anything else, when tests are run: attaching to the test's desktop session, say.
    // False ends the run with status 1 (it says why on stderr itself).
    bool (*prepare)() = nullptr;
    // Qt's platform plugin, whatever the environment says; or only where it names none.
    const char* qtPlatform = nullptr;
    const char* defaultQtPlatform = nullptr;
    ApplicationFactory application = nullptr;
};

// The executable's declaration; weak, so that an executable without one gets the defaults.
extern const MainSetup g_mainSetup __attribute__((weak));

} // namespace tilmaktest

#define TILMAK_TEST_MAIN(...)                                                                                          \
    const tilmaktest::MainSetup tilmaktest::g_mainSetup                                                                \
    {                                                                                                                  \
        __VA_ARGS__                                                                                                    \
    }
