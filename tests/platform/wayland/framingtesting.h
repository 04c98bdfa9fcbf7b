// The program's framing window on a real compositor, where no window knows its position: the
// user presses Frame, the screen is grabbed once the window has gone, and a rectangle dragged with
// the compositor's own pointer on the full-screen picture comes back as the region, in the pixels
// a grab takes. The steps through a compositor's screen and pointer, at output scale 1.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTest>

#include "capture/tilmakdoc.h"
#include "desktopsession.h"
#include "dialogs/regionpicker.h"
#include "dialogs/setregiondlg.h"
#include "imaging/palettes.h"
#include "imv.h"
#include "mapscreen.h"
#include "modalscript.h"

namespace framingtest {

// Runs the Qt event loop until cond holds or time runs out (the compositor's input arrives there).
inline bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 10000)
{
    return desktoptest::PumpUntil(cond, timeoutMs);
}

inline CRect EditsOf(CSetRegionDlg* pDlg)
{
    auto value = [&](int nID) { return pDlg->GetDlgItemInt(nID); };
    return CRect(value(IDC_REGION_LEFT), value(IDC_REGION_TOP), value(IDC_REGION_RIGHT), value(IDC_REGION_BOTTOM));
}

inline std::string Describe(const CRect& rc)
{
    return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
           std::to_string(rc.bottom);
}

// A drag with the compositor's own pointer from one screen pixel (x0, y0) to another by way of
// the middle, with the pauses of a hand between its steps; the pointer goes to the corner after.
inline void Drag(IPointer& pointer, int x0, int y0, int x1, int y1)
{
    pointer.MoveTo(x0, y0);
    pointer.Flush();
    QTest::qWait(100);
    pointer.LeftButtonDown();
    pointer.Flush();
    QTest::qWait(50);
    pointer.MoveTo((x0 + x1) / 2, (y0 + y1) / 2);
    pointer.Flush();
    QTest::qWait(50);
    pointer.MoveTo(x1, y1);
    pointer.Flush();
    QTest::qWait(50);
    pointer.LeftButtonUp();
    pointer.MoveTo(0, 0);
    pointer.Flush();
}

struct Compositor {
    IScreen& screen;
    IPointer& pointer;
    std::vector<std::string> imvOptions;       // how imv shows the map there
    std::function<void(CRegionPicker*)> enter; // the user's Enter on the picker
    std::string shot;                          // where the screen is saved while the picker shows
};

// Frames a region by a drag on the picture of a screen showing a map in imv: the region is what
// was dragged, to the pixel.
inline void ExpectTheDraggedRegionIsTheRegion(const Compositor& c)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("wayland"));
    const ScreenSize size = c.screen.GetScreenSize();

    // A map under the framing window, so the picture shows what the user frames.
    std::vector<RGBQUAD> colours;
    for (int i = 1; i < 32; ++i)
        colours.push_back(MakeRGB(std::uint8_t(i * 8), std::uint8_t(255 - i * 6), std::uint8_t((i * 37) % 256)));
    CPatternMapPicture picture(2000, 1400, colours, 5, 16);
    desktoptest::Imv imv(picture, c.imvOptions);
    std::int64_t ox = 0;
    std::int64_t oy = 0;
    // Once imv shows it all over the screen (but for a strip at the top that a desktop may keep): a
    // window that is still becoming full screen moves its map on.
    const CRect below(0, 64, size.cx, size.cy);
    ASSERT_TRUE(desktoptest::WaitFor(
        [&] {
            return imv.Locate(c.screen, picture, size, ox, oy) &&
                   desktoptest::Shows(c.screen, below, picture, below.left - ox, below.top - oy);
        },
        std::chrono::seconds(20)))
        << "imv does not show the map all over the screen";

    CTilmakDoc doc;
    doc.SetPlatform(CapturePlatform{.pScreen = &c.screen, .pPointer = &c.pointer});
    doc.OnNewDocument();
    doc.SetRegion(CRect(100, 100, 500, 400));

    const CRect dragged(211, 137, 1043, 677);
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
        EXPECT_EQ(EditsOf(pDlg), CRect(100, 100, 500, 400)) << "the stored region";
        pDlg->GetDlgItem(IDC_REGION_PICK)->setFocus();
        QTest::keyClick(pDlg->GetDlgItem(IDC_REGION_PICK), Qt::Key_Space);
    });
    script.When<CRegionPicker>([&](CRegionPicker* pPicker) {
        // The whole output once the compositor has made it full screen (at scale 1 its points
        // are the grab's pixels).
        EXPECT_TRUE(PumpUntil([&] { return pPicker->size() == QSize(size.cx, size.cy); }))
            << pPicker->width() << "x" << pPicker->height();
        QTest::qWait(200);
        EXPECT_EQ(pPicker->GetRegion(), CRect(100, 100, 500, 400)) << "the stored region shown first";
        // Dragged with the compositor's own pointer, from the bottom-right corner up; each step
        // once the picker has seen the pointer where the last one put it (an absolute move is
        // sent again while it has not: a desktop may take the first ones late after a dialog).
        const auto moveTo = [&](int x, int y) {
            const bool bThere = PumpUntil([&] {
                c.pointer.MoveTo(x, y);
                c.pointer.Flush();
                return PumpUntil([&] { return QCursor::pos() == QPoint(x, y); }, 200);
            });
            EXPECT_TRUE(bThere) << "the pointer did not reach " << x << "," << y << " but " << QCursor::pos().x() << ","
                                << QCursor::pos().y();
        };
        // The press on the region's last pixel, which it takes in.
        moveTo(dragged.right - 1, dragged.bottom - 1);
        c.pointer.LeftButtonDown();
        c.pointer.Flush();
        moveTo((dragged.left + dragged.right) / 2, (dragged.top + dragged.bottom) / 2);
        moveTo(dragged.left, dragged.top);
        c.pointer.LeftButtonUp();
        c.pointer.Flush();
        EXPECT_TRUE(PumpUntil([&] { return pPicker->GetRegion() == dragged; })) << Describe(pPicker->GetRegion());
        QTest::qWait(300);
        desktoptest::SaveScreen(c.screen, c.shot);
        // Inside its frame the region shows the screen as it was, pixel for pixel where it was:
        // the map where imv shows it, not the framing window that was over it nor a shifted or
        // scaled picture.
        const CRect inside(dragged.left + 2, dragged.top + 2, dragged.right - 2, dragged.bottom - 2);
        EXPECT_TRUE(desktoptest::Shows(c.screen, inside, picture, inside.left - ox, inside.top - oy))
            << "the picture is not the screen: " << c.shot;
        c.enter(pPicker);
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
    EXPECT_EQ(doc.GetRegion(), dragged) << "the screenshot of the picker is " << c.shot;
}

} // namespace framingtest
