// The Qt tests run a QApplication on the private Xvfb that CTest starts for them (the xcb
// platform, whatever the environment says); listing them needs no display.
#include <gtest/gtest.h>

#include <QApplication>

#include "x11testing.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!x11test::UseTestDisplay())
        return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
