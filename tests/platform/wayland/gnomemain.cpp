// The portal tests run in the private headless GNOME session that CTest starts for them, with a
// Qt event loop for D-Bus; listing them needs no session.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "desktopsession.h"
#include "imv.h"
#include "mapscreen.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!desktoptest::UseTestSession("TILMAK_TEST_GNOME"))
        return 1;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
