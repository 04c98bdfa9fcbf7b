// The program's framing window as an X11 client of XWayland on sway. sway draws the window's title
// bar and borders where X11 knows nothing of them, and puts a floating window where it likes, so
// the window's own rectangle is not the rectangle the user sees: the window says it cannot frame
// the region, and the region is framed on the full-screen picture of the screen instead, in the
// pixels sway's screen copy grabs, up to the screen's last column and row. Runs in the session
// with XWayland on (the same executable on the sessions without XWayland skips it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "capture/tilmakdoc.h"
#include "desktopsession.h"
#include "dialogs/regionpicker.h"
#include "dialogs/setregiondlg.h"
#include "framingtesting.h"
#include "mapscreen.h"
#include "modalscript.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrpointer.h"
#include "platform/wayland/wlrscreen.h"

using framingtest::Describe;
using framingtest::EditsOf;
using framingtest::PumpUntil;

TEST(SwayXWaylandFraming, TheWindowSaysItCannotFrameAndThePictureFramesToTheLastPixel)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "for the session with XWayland";
    std::string error;
    auto connection = CWaylandConnection::Open(&error);
    ASSERT_TRUE(connection) << error;
    CWlrScreen screen(connection);
    CWlrPointer pointer(connection);

    CTilmakDoc doc;
    doc.SetPlatform(CapturePlatform{.pScreen = &screen, .pPointer = &pointer});
    doc.OnNewDocument();
    doc.SetRegion(CRect(100, 100, 500, 400));
    const ScreenSize size = screen.GetScreenSize();
    const CRect dragged(212, 138, static_cast<int>(size.cx), static_cast<int>(size.cy));

    // The screen with the framing window, then with the picker, for a person to look at.
    const std::string shots[2] = {desktoptest::TempPath("xwayland-framing.png"),
                                  desktoptest::TempPath("xwayland-picker.png")};
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
        // Its X11 rectangle is the inside of what sway draws: not offered as the region.
        EXPECT_TRUE(PumpUntil([&] { return pDlg->GetDlgItem(IDC_REGION_PICK)->isVisible(); }, 2000))
            << "the window offers to frame the region on the picture";
        EXPECT_FALSE(pDlg->GetDlgItem(IDC_REGION_APPLY)->isVisible());
        bool bSaysSo = false;
        for (const QLabel* pLabel : pDlg->findChildren<QLabel*>())
            bSaysSo |= pLabel->text().contains(QStringLiteral("移动本窗体不能设定区域"));
        EXPECT_TRUE(bSaysSo) << "the window says that moving it does not frame the region";
        EXPECT_EQ(EditsOf(pDlg), CRect(100, 100, 500, 400)) << "the stored region, not the window's";
        QTest::qWait(300);
        desktoptest::SaveScreen(screen, shots[0]);
        pDlg->GetDlgItem(IDC_REGION_PICK)->setFocus();
        QTest::keyClick(pDlg->GetDlgItem(IDC_REGION_PICK), Qt::Key_Space);
    });
    script.When<CRegionPicker>([&](CRegionPicker* pPicker) {
        EXPECT_TRUE(PumpUntil([&] { return pPicker->size() == QSize(int(size.cx), int(size.cy)); }))
            << pPicker->width() << "x" << pPicker->height();
        QTest::qWait(200);
        // From the screen's last pixel up and to the left.
        framingtest::Drag(pointer, dragged.right - 1, dragged.bottom - 1, dragged.left, dragged.top);
        EXPECT_TRUE(PumpUntil([&] { return pPicker->GetRegion() == dragged; })) << Describe(pPicker->GetRegion());
        QTest::qWait(300);
        desktoptest::SaveScreen(screen, shots[1]);
        QTest::keyClick(pPicker, Qt::Key_Return);
    });
    script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
        EXPECT_EQ(EditsOf(pDlg), dragged);
        pDlg->OnOK();
    });
    script.Start(30000);
    RunFramingWindow(&doc);
    EXPECT_TRUE(script.Finished()) << script.StepsDone();
    for (const QString& text : boxes.texts)
        ADD_FAILURE() << "message: " << text.toStdString();
    EXPECT_EQ(doc.GetRegion(), dragged) << Describe(doc.GetRegion()) << "; the screens are in " << shots[0] << " and "
                                        << shots[1];
}
