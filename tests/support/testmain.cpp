#include "testmain.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    // The program keeps its per-user runtime files (the socket that forwarded hotkeys reach) in
    // XDG_RUNTIME_DIR, else in one folder per user: test processes running side by side would
    // share that one, and a hotkey one test forwards could reach another's program. A session a
    // test attaches to names its own.
    std::string runtime;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        runtime = (std::filesystem::temp_directory_path() / "tilmak-test-runtime-XXXXXX").string();
        if (mkdtemp(runtime.data()))
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        else
            runtime.clear();
    }
    const tilmaktest::MainSetup setup = &tilmaktest::g_mainSetup ? tilmaktest::g_mainSetup : tilmaktest::MainSetup{};
    if (setup.prepare && !setup.prepare())
        return 1;
    if (setup.qtPlatform)
        setenv("QT_QPA_PLATFORM", setup.qtPlatform, 1);
    else if (const char* named = std::getenv("QT_QPA_PLATFORM"); setup.defaultQtPlatform && (!named || !*named))
        setenv("QT_QPA_PLATFORM", setup.defaultQtPlatform, 1);
    std::shared_ptr<void> application;
    if (setup.application)
        application = setup.application(argc, argv);
    const int status = RUN_ALL_TESTS();
    application.reset();
    if (!runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return status;
}
