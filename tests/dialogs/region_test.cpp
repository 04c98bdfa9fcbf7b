// Region setup and the framing window: the rectangle in the screen's pixels, kept in the edits as
// the window moves; typed numbers with and without Apply; refused numbers; what a changed region
// does to captured content; the main window hidden meanwhile. These tests also run on a screen
// scaled by two, where Qt's window coordinates are half the screen's pixels.
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "dialogrig.h"
#include "dialogs/regionpicker.h"
#include "dialogs/screenrect.h"

namespace {

double Ratio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// What the user does in the framing window; the dialog is the active modal window.
using FramingAction = std::function<void(CSetRegionDlg*)>;

// Runs region setup with the action done in the framing window; returns the messages shown.
std::vector<QString> RegionSetupWith(CaptureDialogRig& rig, FramingAction action, bool* pMainHidden = nullptr)
{
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
        if (pMainHidden)
            *pMainHidden = !rig.mainWnd.isVisible();
        action(pDlg);
    });
    script.Start();
    RegionSetup(rig.pView);
    EXPECT_TRUE(script.Finished());
    EXPECT_TRUE(rig.mainWnd.isVisible()) << "the main window is back";
    return boxes.texts;
}

const QString kChangedText = QStringLiteral("抓图区域已改变，原有内容将全部清除");

} // namespace

TEST(ScreenRect, LogicalAndPhysicalPixelsOnScaledScreens)
{
    struct Case {
        double dpr;
        QPoint origin;
        QRect logical;
        CRect physical;
    };
    const Case cases[] = {
        {1.0, QPoint(0, 0), QRect(40, 40, 1200, 900), CRect(40, 40, 1240, 940)},
        {2.0, QPoint(0, 0), QRect(50, 50, 200, 150), CRect(100, 100, 500, 400)},
        {2.0, QPoint(1920, 0), QRect(1970, 10, 100, 100), CRect(2020, 20, 2220, 220)},
        {1.5, QPoint(0, 0), QRect(101, 33, 201, 67), CRect(152, 50, 454, 151)},
        {1.25, QPoint(-1280, 0), QRect(-1200, 8, 400, 300), CRect(-1180, 10, -680, 385)},
        {2.0, QPoint(0, 0), QRect(-10, -5, 20, 10), CRect(-20, -10, 20, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.dpr << " origin " << c.origin.x());
        EXPECT_EQ(PhysicalFromLogical(c.logical, c.origin, c.dpr), c.physical);
        // Back again: exact where the ratio divides the pixels, else the nearest logical pixel.
        const QRect back = LogicalFromPhysical(c.physical, c.origin, c.dpr);
        EXPECT_LE(std::abs(back.x() - c.logical.x()), 1);
        EXPECT_LE(std::abs(back.width() - c.logical.width()), 1);
        if (c.dpr == 1.0 || c.dpr == 2.0) {
            EXPECT_EQ(back, c.logical);
        }
    }
    // Screen pixels that fall between logical ones come back as the nearest the screen can show.
    const QRect odd = LogicalFromPhysical(CRect(101, 101, 501, 401), QPoint(0, 0), 2.0);
    EXPECT_EQ(PhysicalFromLogical(odd, QPoint(0, 0), 2.0), CRect(102, 102, 502, 402));
}

TEST(RegionSetup, TheFramingWindowShowsTheRegionInScreenPixels)
{
    // A region already set: the window lies exactly on it, edits included.
    CaptureDialogRig rig;
    rig.doc.SetRegion(CRect(100, 100, 500, 400));
    bool bMainHidden = false;
    RegionSetupWith(
        rig,
        [&](CSetRegionDlg* pDlg) {
            EXPECT_EQ(pDlg->windowTitle(), QStringLiteral("设定抓图区域"));
            EXPECT_TRUE(pDlg->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_FALSE(pDlg->windowFlags() & Qt::WindowCloseButtonHint);
            EXPECT_EQ(GetWindowRectPhysical(pDlg), CRect(100, 100, 500, 400));
            EXPECT_EQ(pDlg->frameGeometry(), LogicalFromPhysical(CRect(100, 100, 500, 400), QPoint(), Ratio()));
            EXPECT_EQ(EditsOf(pDlg), CRect(100, 100, 500, 400));
            // Moved and resized by the user: the edits follow, in screen pixels.
            pDlg->move(pDlg->pos() + QPoint(10, 20));
            EXPECT_EQ(EditsOf(pDlg), GetWindowRectPhysical(pDlg));
            EXPECT_EQ(EditsOf(pDlg).left, 100 + int(10 * Ratio()));
            pDlg->resize(pDlg->size() + QSize(30, 0));
            EXPECT_EQ(EditsOf(pDlg).right, 500 + int(40 * Ratio()));
            pDlg->reject();
        },
        &bMainHidden);
    EXPECT_TRUE(bMainHidden) << "only the map and the framing window are to be seen";
    EXPECT_EQ(rig.doc.GetRegion(), CRect(100, 100, 500, 400)) << "cancelled";

    // No region: the window comes at its own size and shows where it is.
    CaptureDialogRig fresh;
    RegionSetupWith(fresh, [&](CSetRegionDlg* pDlg) {
        EXPECT_EQ(pDlg->size(), pDlg->GetTemplateSize());
        EXPECT_EQ(EditsOf(pDlg), GetWindowRectPhysical(pDlg));
        EXPECT_FALSE(EditsOf(pDlg).IsRectEmpty());
        QTest::keyClick(pDlg, Qt::Key_Escape);
    });
    EXPECT_TRUE(fresh.doc.GetRegion().IsRectEmpty());
}

TEST(RegionSetup, ConfirmingAndCancellingAndWhatHappensToCapturedContent)
{
    struct Case {
        const char* name;
        CRect before;
        bool bContent;
        FramingAction action;
        CRect after;
        bool bCleared;
    };
    auto ok = [](CSetRegionDlg* pDlg) { ButtonOf(pDlg, IDOK)->click(); };
    auto onePixel = [](CSetRegionDlg* pDlg) {
        pDlg->move(pDlg->pos() + QPoint(1, 0));
        QTest::keyClick(EditOf(pDlg, IDC_REGION_LEFT), Qt::Key_Return);
    };
    auto typed = [](CSetRegionDlg* pDlg) {
        TypeRegion(pDlg, "100", "100", "500", "400");
        const QRect geometry = pDlg->frameGeometry();
        ButtonOf(pDlg, IDOK)->click();
        EXPECT_EQ(pDlg->frameGeometry(), geometry) << "typed without Apply: the window stayed";
    };
    auto cancel = [](CSetRegionDlg* pDlg) {
        TypeRegion(pDlg, "1", "2", "3", "4");
        ButtonOf(pDlg, IDCANCEL)->click();
    };
    const CRect set(200, 100, 600, 400);
    const Case cases[] = {
        {"cancelled, no region", CRect(), true, cancel, CRect(), false},
        {"cancelled over a region with content", set, true, cancel, set, false},
        {"confirmed without moving", set, true, ok, set, false},
        {"moved by one pixel with content", set, true, onePixel,
         CRect(200 + int(Ratio()), 100, 600 + int(Ratio()), 400), true},
        {"moved by one pixel without content", set, false, onePixel,
         CRect(200 + int(Ratio()), 100, 600 + int(Ratio()), 400), false},
        {"typed and confirmed without Apply", set, false, typed, CRect(100, 100, 500, 400), false},
        {"typed over content", set, true, typed, CRect(100, 100, 500, 400), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureDialogRig rig;
        rig.doc.SetRegion(c.before);
        if (c.bContent)
            rig.GiveContent();
        const std::vector<QString> texts = RegionSetupWith(rig, c.action);
        EXPECT_EQ(rig.doc.GetRegion(), c.after);
        EXPECT_EQ(texts, c.bCleared ? std::vector<QString>{kChangedText} : std::vector<QString>{});
        if (c.bContent) {
            EXPECT_EQ(rig.ContentCleared(), c.bCleared) << "content kept unless the region changed under it";
        }
    }
}

TEST(RegionSetup, RefusedNumbersAreReportedOnceAndChangeNothing)
{
    struct Case {
        const char* left;
        const char* top;
        const char* right;
        const char* bottom;
        bool bApply;
        const char* prompt;
    };
    const Case cases[] = {
        {"-1", "100", "500", "400", false, "请输入一个在 0 和 1000000 之间的整数。"},
        {"100", "100", "1000001", "400", false, "请输入一个在 0 和 1000000 之间的整数。"},
        {"100", "abc", "500", "400", true, "请输入一个整数。"},
        {"100", "100", "500", "", true, "请输入一个整数。"},
        {"100", "100", "500", "-400", true, "请输入一个在 0 和 1000000 之间的整数。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.top << " " << c.right << " " << c.bottom
                                        << (c.bApply ? " Apply" : " OK"));
        CaptureDialogRig rig;
        rig.doc.SetRegion(CRect(200, 100, 600, 400));
        const std::vector<QString> texts = RegionSetupWith(rig, [&](CSetRegionDlg* pDlg) {
            const QRect geometry = pDlg->frameGeometry();
            TypeRegion(pDlg, c.left, c.top, c.right, c.bottom);
            ButtonOf(pDlg, c.bApply ? int(IDC_REGION_APPLY) : int(IDOK))->click();
            EXPECT_TRUE(pDlg->isVisible());
            EXPECT_EQ(pDlg->frameGeometry(), geometry);
            pDlg->reject();
        });
        EXPECT_EQ(texts, std::vector<QString>{QString::fromUtf8(c.prompt)});
        EXPECT_EQ(rig.doc.GetRegion(), CRect(200, 100, 600, 400));
    }
}

TEST(RegionSetup, ApplyMovesTheWindowToTheTypedRectangle)
{
    CaptureDialogRig rig;
    RegionSetupWith(rig, [&](CSetRegionDlg* pDlg) {
        TypeRegion(pDlg, "40", "60", "1240", "940");
        ButtonOf(pDlg, IDC_REGION_APPLY)->click();
        EXPECT_EQ(GetWindowRectPhysical(pDlg), CRect(40, 60, 1240, 940));
        EXPECT_EQ(EditsOf(pDlg), CRect(40, 60, 1240, 940));
        EXPECT_EQ(pDlg->frameGeometry(), LogicalFromPhysical(CRect(40, 60, 1240, 940), QPoint(), Ratio()));
        // A window smaller than its controls is fine: it frames what it frames.
        TypeRegion(pDlg, "300", "300", "340", "320");
        ButtonOf(pDlg, IDC_REGION_APPLY)->click();
        EXPECT_EQ(EditsOf(pDlg), CRect(300, 300, 340, 320));
        QTest::keyClick(EditOf(pDlg, IDC_REGION_TOP), Qt::Key_Return);
    });
    EXPECT_EQ(rig.doc.GetRegion(), CRect(300, 300, 340, 320));
}

// Where the window system does not tell a window's position (Wayland), the framing window cannot
// be the region: its edits keep the stored region while it moves, numbers are typed, or the region
// is dragged on a full-screen picture of the screen whose pixels are the grab's.
class WaylandFraming : public testing::Test {
protected:
    void SetUp() override { CSetRegionDlg::s_bWindowPositionKnown = false; }
    void TearDown() override { CSetRegionDlg::s_bWindowPositionKnown.reset(); }
};

TEST_F(WaylandFraming, MovingTheWindowChangesNothingAndTypedNumbersAreTheRegion)
{
    CaptureDialogRig rig;
    rig.doc.SetRegion(CRect(200, 100, 600, 400));
    RegionSetupWith(rig, [&](CSetRegionDlg* pDlg) {
        EXPECT_EQ(EditsOf(pDlg), CRect(200, 100, 600, 400)) << "the stored region, not the window's place";
        EXPECT_FALSE(ButtonOf(pDlg, IDC_REGION_APPLY)->isVisible()) << "the window cannot be placed";
        EXPECT_TRUE(ButtonOf(pDlg, IDC_REGION_PICK)->isVisible());
        bool bSaysSo = false;
        for (const QLabel* pLabel : pDlg->findChildren<QLabel*>())
            bSaysSo |= pLabel->text().contains(QStringLiteral("移动本窗体不能设定区域"));
        EXPECT_TRUE(bSaysSo);
        // Sized to its controls, each whole, without the empty half of a framing size.
        const QRect used = pDlg->childrenRect();
        for (const QWidget* pChild : pDlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (pChild->isVisible()) {
                EXPECT_TRUE(pDlg->rect().contains(pChild->geometry())) << pChild->metaObject()->className();
            }
        }
        EXPECT_LE(pDlg->width() - 1 - used.right(), used.left());
        EXPECT_LE(pDlg->height() - 1 - used.bottom(), used.top());
        pDlg->move(pDlg->pos() + QPoint(37, 11));
        pDlg->resize(pDlg->size() + QSize(20, 5));
        EXPECT_EQ(EditsOf(pDlg), CRect(200, 100, 600, 400));
        TypeRegion(pDlg, "10", "20", "810", "620");
        QTest::keyClick(EditOf(pDlg, IDC_REGION_TOP), Qt::Key_Return);
    });
    EXPECT_EQ(rig.doc.GetRegion(), CRect(10, 20, 810, 620));
}

TEST_F(WaylandFraming, TheRegionDraggedOnThePictureIsInTheGrabsPixels)
{
    struct Case {
        const char* name;
        CRect before;
        // In screen pixels; empty: no drag. Multiples of 15 pixels, which are whole window points
        // on the test screen (640 x 480 points over the simulated screen's 1920 x 1200 pixels).
        CRect dragged;
        Qt::Key key;
        CRect after;
    };
    const Case cases[] = {
        {"dragged over a region and confirmed", CRect(200, 100, 600, 400), CRect(315, 240, 1485, 1035), Qt::Key_Return,
         CRect(315, 240, 1485, 1035)},
        {"dragged with no region before", CRect(), CRect(15, 15, 645, 480), Qt::Key_Enter, CRect(15, 15, 645, 480)},
        {"dragged to the screen's last column and row", CRect(), CRect(315, 240, 1920, 1200), Qt::Key_Return,
         CRect(315, 240, 1920, 1200)},
        {"dragged and cancelled", CRect(200, 100, 600, 400), CRect(315, 240, 1485, 1035), Qt::Key_Escape,
         CRect(200, 100, 600, 400)},
        {"the stored region confirmed as shown", CRect(200, 100, 600, 400), CRect(), Qt::Key_Return,
         CRect(200, 100, 600, 400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureDialogRig rig;
        rig.doc.SetRegion(c.before);
        CMessageBoxWatcher boxes;
        CModalScript script;
        QPixmap shown;
        script.When<CSetRegionDlg>([](CSetRegionDlg* pDlg) { ButtonOf(pDlg, IDC_REGION_PICK)->click(); });
        script.When<CRegionPicker>([&](CRegionPicker* pPicker) {
            EXPECT_TRUE(pPicker->windowState() & Qt::WindowFullScreen);
            EXPECT_EQ(pPicker->GetRegion(), c.before) << "the stored region is shown first";
            if (!c.dragged.IsRectEmpty()) {
                // Window points of the screen pixels, as the toolkit gives them on this screen: the
                // press on the last point inside the region, whose pixels it takes in.
                const ScreenSize screen = rig.desktop.GetScreenSize();
                const double sx = pPicker->width() / double(screen.cx);
                const double sy = pPicker->height() / double(screen.cy);
                const QPoint from(int(c.dragged.left * sx), int(c.dragged.top * sy));
                const QPoint to(int(c.dragged.right * sx) - 1, int(c.dragged.bottom * sy) - 1);
                QTest::mousePress(pPicker, Qt::LeftButton, {}, to);
                QTest::mouseMove(pPicker, (from + to) / 2);
                QTest::mouseMove(pPicker, from);
                QTest::mouseRelease(pPicker, Qt::LeftButton, {}, from);
                EXPECT_EQ(pPicker->GetRegion(), c.dragged) << pPicker->width() << "x" << pPicker->height();
            }
            shown = pPicker->grab();
            QTest::keyClick(pPicker, c.key);
        });
        script.When<CSetRegionDlg>([&](CSetRegionDlg* pDlg) {
            EXPECT_EQ(EditsOf(pDlg), c.after) << "the framed region in the edits";
            ButtonOf(pDlg, IDOK)->click();
        });
        script.Start();
        RegionSetup(rig.pView);
        EXPECT_TRUE(script.Finished()) << script.StepsDone();
        EXPECT_EQ(rig.doc.GetRegion(), c.after);
        EXPECT_TRUE(boxes.texts.empty());
        // The picture is the screen: the map's pixels, not an empty window.
        EXPECT_FALSE(shown.isNull());
    }
}

// The pixels under a window point are those of the window's unit holding it, so that a drag takes
// in the units under both its ends, the screen's last ones included.
TEST(RegionPicker, WindowPointsToPicturePixels)
{
    struct Case {
        QPointF pos;
        QSizeF window;
        QSize picture;
        CRect pixels;
    };
    const Case cases[] = {
        {QPointF(300, 200), QSizeF(1920, 1080), QSize(1920, 1080), CRect(300, 200, 301, 201)},
        {QPointF(1279, 799), QSizeF(1280, 800), QSize(1280, 800), CRect(1279, 799, 1280, 800)},
        {QPointF(1279.9, 799.5), QSizeF(1280, 800), QSize(1280, 800), CRect(1279, 799, 1280, 800)},
        // A scaled output: the window has half the picture's size, a point covers two pixels.
        {QPointF(150, 100), QSizeF(960, 540), QSize(1920, 1080), CRect(300, 200, 302, 202)},
        {QPointF(100.5, 33.25), QSizeF(960, 540), QSize(1920, 1080), CRect(200, 66, 202, 68)},
        {QPointF(959, 539), QSizeF(960, 540), QSize(1920, 1080), CRect(1918, 1078, 1920, 1080)},
        // 125 %: the window 1536 x 864 over 1920 x 1080 pixels, points of one or two pixels.
        {QPointF(1535, 863), QSizeF(1536, 864), QSize(1920, 1080), CRect(1919, 1079, 1920, 1080)},
        {QPointF(401, 3), QSizeF(1536, 864), QSize(1920, 1080), CRect(501, 4, 503, 5)},
        // Outside the window: the unit at its edge.
        {QPointF(-5, 2000), QSizeF(1920, 1080), QSize(1920, 1080), CRect(0, 1079, 1, 1080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x() << "," << c.pos.y());
        const CRect got = CRegionPicker::PixelsAt(c.pos, c.window, c.picture);
        EXPECT_EQ(got, c.pixels) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}

TEST_F(WaylandFraming, ARefusedGrabSaysToTypeTheNumbers)
{
    CaptureDialogRig rig;
    rig.doc.SetRegion(CRect(200, 100, 600, 400));
    rig.doc.SetPlatform(CapturePlatform{});
    CMessageBoxWatcher boxes;
    CModalScript script;
    script.When<CSetRegionDlg>([](CSetRegionDlg* pDlg) {
        TypeRegion(pDlg, "210", "110", "610", "410");
        ButtonOf(pDlg, IDC_REGION_PICK)->click();
    });
    script.When<CSetRegionDlg>([](CSetRegionDlg* pDlg) {
        EXPECT_EQ(EditsOf(pDlg), CRect(210, 110, 610, 410)) << "back with the numbers typed";
        pDlg->reject();
    });
    script.Start();
    RegionSetup(rig.pView);
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("请直接填入")));
    EXPECT_EQ(rig.doc.GetRegion(), CRect(200, 100, 600, 400));
}
