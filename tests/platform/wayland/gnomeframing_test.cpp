// The program's framing window on headless GNOME (mutter with the desktop portal), as a native
// Wayland client of the session: the picture and the drag through the portal's screen cast and
// remote desktop, the consent dialog answered first as a user would.
#include <gtest/gtest.h>

#include <thread>

#include <QApplication>
#include <QTest>

#include "app/portalservices.h"
#include "framingtesting.h"
#include "muttercontrol.h"
#include "platform/portal/remotepointer.h"
#include "platform/portal/streamscreen.h"

TEST(GnomeFraming, TheRegionDraggedOnThePictureOfTheScreenIsTheRegion)
{
    CMutterControl hands;
    ASSERT_TRUE(hands.IsReady()) << "mutter's own screen cast does not run";
    CPortalServices services;
    std::string text;
    std::thread user([&] {
        const std::string failure = hands.AnswerPortalDialog(DialogAnswer::Share);
        if (!failure.empty())
            ADD_FAILURE() << failure;
    });
    const bool bStarted = services.Start("", 60000, &text);
    user.join();
    ASSERT_TRUE(bStarted) << text;
    framingtest::ExpectTheDraggedRegionIsTheRegion({
        .screen = *services.screen,
        .pointer = *services.pointer,
        .imvOptions = {"-f"},
        .enter = [](CRegionPicker* pPicker) { QTest::keyClick(pPicker, Qt::Key_Return); },
        .shot = swaytest::TempPath("framing.png"),
    });
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (!swaytest::UseTestSession("TILMAK_TEST_GNOME"))
        return 1;
    qputenv("QT_QPA_PLATFORM", "wayland");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
