// The program's framing window on headless sway, as a native Wayland client of the session.
#include <gtest/gtest.h>

#include <QApplication>

#include "framingtesting.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrpointer.h"
#include "platform/wayland/wlrscreen.h"

TEST(SwayFraming, TheRegionDraggedOnThePictureOfTheScreenIsTheRegion)
{
    std::string error;
    auto connection = CWaylandConnection::Open(&error);
    ASSERT_TRUE(connection) << error;
    CWlrScreen screen(connection);
    CWlrPointer pointer(connection);
    framingtest::ExpectTheDraggedRegionIsTheRegion({
        .screen = screen,
        .pointer = pointer,
        .imvOptions = {},
        .enter = [](CRegionPicker* pPicker) { QTest::keyClick(pPicker, Qt::Key_Return); },
        .shot = swaytest::TempPath("framing.png"),
    });
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!swaytest::UseTestSession())
        return 1;
    qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
