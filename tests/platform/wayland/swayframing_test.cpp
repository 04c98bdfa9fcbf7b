// The framing window of the program on a real compositor (headless sway), where no window knows
// its position: the user presses Frame, the screen is grabbed once the window has gone, and a
// rectangle dragged with the compositor's pointer on the full-screen picture comes back as the
// region, in the pixels a grab takes, up to the screen's last pixel. It runs on an output at scale
// 1 and on one at scale 2, where the window's points are two pixels each.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTest>
#include <QTimer>

#include "capture/tilmakdoc.h"
#include "desktopsession.h"
#include "dialogs/regionpicker.h"
#include "dialogs/setregiondlg.h"
#include "framingtesting.h"
#include "imaging/palettes.h"
#include "imv.h"
#include "mapscreen.h"
#include "modalscript.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrpointer.h"
#include "platform/wayland/wlrscreen.h"

using framingtest::EditsOf;
using framingtest::PumpUntil;

TEST(SwayFraming, TheRegionDraggedOnThePictureOfTheScreenIsTheRegion)
{
    if (QGuiApplication::platformName() != QStringLiteral("wayland"))
        GTEST_SKIP() << "for the sessions without XWayland";
    std::string error;
    auto connection = CWaylandConnection::Open(&error);
    ASSERT_TRUE(connection) << error;
    CWlrScreen screen(connection);
    CWlrPointer pointer(connection);

    // A map under the framing window, so the picture shows what the user frames.
    std::vector<RGBQUAD> colours;
    for (int i = 1; i < 32; ++i)
        colours.push_back(MakeRGB(std::uint8_t(i * 8), std::uint8_t(255 - i * 6), std::uint8_t((i * 37) % 256)));
    CPatternMapPicture picture(2000, 1400, colours, 5, 16);
    desktoptest::Imv imv(picture);
    std::int64_t ox = 0;
    std::int64_t oy = 0;
    if (!imv.LocateSettled(screen, picture, ox, oy)) {
        desktoptest::SaveScreen(screen, desktoptest::TempPath("no-map.png"));
        FAIL() << "imv does not show the map; the screen is in " << desktoptest::TempPath("no-map.png");
    }

    CTilmakDoc doc;
    doc.SetPlatform(CapturePlatform{.pScreen = &screen, .pPointer = &pointer});
    doc.OnNewDocument();
    doc.SetRegion(CRect(100, 100, 500, 400));

    // To the screen's last column and row, on even pixels: a widget sees the pointer in whole
    // points of its own, two pixels each at scale 2 (a pixel between two points is rounded to one
    // of them), and the press takes in the pixels of the point it is on.
    const ScreenSize size = screen.GetScreenSize();
    const CRect dragged(212, 138, static_cast<int>(size.cx), static_cast<int>(size.cy));
    const int unit = static_cast<int>(size.cx / connection->GetLogicalWidth());
    const std::string shot = desktoptest::TempPath("framing.png");
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
        EXPECT_EQ(EditsOf(pDlg), CRect(100, 100, 500, 400)) << "the stored region";
        pDlg->GetDlgItem(IDC_REGION_PICK)->setFocus();
        QTest::keyClick(pDlg->GetDlgItem(IDC_REGION_PICK), Qt::Key_Space);
    });
    script.When<CRegionPicker>([&](CRegionPicker* pPicker) {
        // The whole output once the compositor has made it full screen, in the compositor's
        // units (the grab's pixels divided by the scale).
        const QSize full(connection->GetLogicalWidth(), connection->GetLogicalHeight());
        EXPECT_TRUE(PumpUntil([&] { return pPicker->size() == full; })) << pPicker->width() << "x" << pPicker->height();
        QTest::qWait(200);
        EXPECT_EQ(pPicker->GetRegion(), CRect(100, 100, 500, 400)) << "the stored region shown first";
        // Dragged with the compositor's own pointer, from the bottom-right corner up.
        framingtest::Drag(pointer, dragged.right - unit, dragged.bottom - unit, dragged.left, dragged.top);
        EXPECT_TRUE(PumpUntil([&] { return pPicker->GetRegion() == dragged; }))
            << pPicker->GetRegion().left << "," << pPicker->GetRegion().top << "," << pPicker->GetRegion().right << ","
            << pPicker->GetRegion().bottom;
        QTest::qWait(300);
        desktoptest::SaveScreen(screen, shot);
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
    EXPECT_EQ(doc.GetRegion(), dragged) << "the screenshot of the picker is " << shot;
}
