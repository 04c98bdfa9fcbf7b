#include "testmain.h"

#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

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
    return RUN_ALL_TESTS();
}
