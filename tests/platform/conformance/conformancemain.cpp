// The conformance suite runs on the desktop TILMAK_TEST_DESKTOP names, in the session CTest
// started for it, with a Qt event loop for the backends' sockets, timers and D-Bus; listing the
// tests needs no desktop.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "testdesktop.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!AttachTestDesktop())
        return 1;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
