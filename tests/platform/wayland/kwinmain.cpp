// The KWin tests run in the private headless KWin session that CTest starts for them, with a Qt
// event loop for the shortcut daemon's signals; listing them needs no session.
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
    if (!desktoptest::UseTestSession("TILMAK_TEST_KWIN"))
        return 1;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
