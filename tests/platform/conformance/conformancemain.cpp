// The conformance suite runs on the desktop --desktop=NAME names, in the session CTest started
// for it, with a Qt event loop for the backends' sockets, timers and D-Bus; listing the
// tests needs no desktop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include <QCoreApplication>

#include "testdesktop.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    std::string desktop;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--desktop="))
            desktop = argv[i] + std::strlen("--desktop=");
    if (!AttachTestDesktop(desktop))
        return 1;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
