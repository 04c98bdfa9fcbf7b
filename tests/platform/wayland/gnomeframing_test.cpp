// The framing window of the program on GNOME (headless mutter, through the desktop portal), where
// no window knows its position: the user presses Frame, the screen is grabbed from the portal's
// stream once the window has gone, and a rectangle dragged with the desktop's pointer on the
// full-screen picture, taken with Enter on the keyboard, comes back as the region, in the pixels a
// grab takes. The picture under the rectangle is the screen as it was, pixel for pixel.
#include <gtest/gtest.h>

#include <thread>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "capture/tilmakdoc.h"
#include "desktopsession.h"
#include "dialogs/regionpicker.h"
#include "dialogs/setregiondlg.h"
#include "framingtesting.h"
#include "imaging/palettes.h"
#include "imv.h"
#include "mapscreen.h"
#include "modalscript.h"
#include "muttercontrol.h"
#include "platform/portal/portalservices.h"
#include "platform/portal/remotepointer.h"
#include "platform/portal/streamscreen.h"

using framingtest::EditsOf;
using framingtest::PumpUntil;

TEST(GnomeFraming, TheRegionDraggedOnThePictureOfTheScreenIsTheRegion)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    CMutterControl hands;
    ASSERT_TRUE(hands.IsReady()) << "mutter's own screen cast does not run";
    IScreen& seen = hands.GetScreen();

    // A map under the framing window, so the picture shows what the user frames.
    std::vector<RGBQUAD> colours;
    for (int i = 1; i < 32; ++i)
        colours.push_back(MakeRGB(std::uint8_t(i * 8), std::uint8_t(255 - i * 6), std::uint8_t((i * 37) % 256)));
    CPatternMapPicture picture(2000, 1400, colours, 5, 16);
    desktoptest::Imv imv(picture, {"-f"});
    std::int64_t ox = 0, oy = 0;
    if (!desktoptest::WaitFor([&] { return imv.Locate(seen, picture, seen.GetScreenSize(), ox, oy); })) {
        desktoptest::SaveScreen(seen, desktoptest::TempPath("gnome-framing-no-map.png"));
        FAIL() << "imv does not show the map; the screen is in " << desktoptest::TempPath("gnome-framing-no-map.png");
    }

    CPortalServices services;
    std::string text;
    std::thread user([&hands] {
        const std::string failure = hands.AnswerPortalDialog(DialogAnswer::Share);
        EXPECT_EQ(failure, "");
    });
    const bool bStarted = services.Start(std::string(), 60000, &text);
    user.join();
    ASSERT_TRUE(bStarted) << text;
    const ScreenSize size = services.screen->GetScreenSize();
    // The dialog goes; the map shows again.
    ASSERT_TRUE(desktoptest::WaitFor([&] { return imv.Locate(*services.screen, picture, size, ox, oy); }));

    CTilmakDoc doc;
    doc.SetPlatform(CapturePlatform{.pScreen = services.screen.get(), .pPointer = services.pointer.get()});
    doc.OnNewDocument();
    doc.SetRegion(CRect(100, 100, 500, 400));

    const CRect dragged(211, 137, 1043, 677);
    const std::string shot = desktoptest::TempPath("gnome-framing.png");
    IPointer& pointer = *services.pointer;
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
        EXPECT_EQ(EditsOf(pDlg), CRect(100, 100, 500, 400)) << "the stored region";
        QWidget* pPick = pDlg->GetDlgItem(IDC_REGION_PICK);
        EXPECT_TRUE(pPick->isVisible()) << "no Frame button where the window's position is unknown";
        pPick->setFocus();
        QTest::keyClick(pPick, Qt::Key_Space);
    });
    script.When<CRegionPicker>([&](CRegionPicker* pPicker) {
        // The whole output once the compositor has made it full screen (at scale 1 its points are
        // the grab's pixels).
        EXPECT_TRUE(PumpUntil([&] { return pPicker->size() == QSize(size.cx, size.cy); }))
            << pPicker->width() << "x" << pPicker->height();
        EXPECT_EQ(pPicker->GetRegion(), CRect(100, 100, 500, 400)) << "the stored region shown first";
        // The desktop opens a window with a short zoom, during which the pointer's positions in
        // the window are scaled: the user's hand moves on once it is still, and so does the test,
        // once the screen shows the picture in place (the stored region clear, around it dimmed).
        const CRect stored(104, 104, 496, 396);
        const CRect around(20, 420, 80, 480);
        EXPECT_TRUE(PumpUntil([&] {
            return desktoptest::Shows(seen, stored, picture, stored.left - ox, stored.top - oy) &&
                   !desktoptest::Shows(seen, around, picture, around.left - ox, around.top - oy);
        })) << "the picture is not shown in place";
        // Dragged with the desktop's pointer, from the bottom-right corner up: the press on the
        // region's last pixel, which it takes in.
        pointer.MoveTo(dragged.right - 1, dragged.bottom - 1);
        pointer.LeftButtonDown();
        pointer.MoveTo((dragged.left + dragged.right) / 2, (dragged.top + dragged.bottom) / 2);
        pointer.MoveTo(dragged.left, dragged.top);
        pointer.LeftButtonUp();
        pointer.MoveTo(0, 0);
        pointer.Flush();
        EXPECT_TRUE(PumpUntil([&] { return pPicker->GetRegion() == dragged; }))
            << pPicker->GetRegion().left << "," << pPicker->GetRegion().top << "," << pPicker->GetRegion().right << ","
            << pPicker->GetRegion().bottom;
        // Inside the rectangle (within its border) the picture is the screen as grabbed: the map
        // where imv showed it.
        const CRect inside(dragged.left + 2, dragged.top + 2, dragged.right - 2, dragged.bottom - 2);
        EXPECT_TRUE(PumpUntil([&] {
            return desktoptest::Shows(seen, inside, picture, inside.left - ox, inside.top - oy);
        })) << "the picture is not the screen; it is in "
            << shot;
        desktoptest::SaveScreen(seen, shot);
        // Enter on the keyboard, as the user presses it. The compositor may drop a new keyboard's
        // first key while the device joins the seat: pressed again while the picture stays.
        QPointer<CRegionPicker> open(pPicker);
        for (int i = 0; i < 3 && open && open->isVisible(); ++i) {
            hands.PressKey(0xff0d);
            PumpUntil([&] { return !open || !open->isVisible(); }, 2000);
        }
    });
    script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
        EXPECT_EQ(EditsOf(pDlg), dragged);
        pDlg->OnOK();
    });
    script.Start(60000);
    RunFramingWindow(&doc);
    EXPECT_TRUE(script.Finished()) << script.StepsDone();
    for (const QString& said : boxes.texts)
        ADD_FAILURE() << "message: " << said.toStdString();
    EXPECT_EQ(doc.GetRegion(), dragged) << "the screenshot of the picker is " << shot;
}
