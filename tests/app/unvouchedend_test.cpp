// The end of a capture that left a seam unchecked, in the main frame on the offscreen platform
// with a simulated map program: the box names the tile from which the mosaic may be wrong, the
// view shows the seams with that one in sight, the box's button captures again from that tile, the
// desktop notification says the same; a clean capture ends as before, and a capture the user
// stops shows the tile in the status bar without a box.
#include <cstdlib>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/mainframe.h"
#include "app/tilmakapp.h"
#include "capture/tilmakdoc.h"
#include "fakenotifications.h"
#include "imaging/palettes.h"
#include "modalscript.h"
#include "platform/sim/mappicture.h"
#include "platform/sim/simdesktop.h"
#include "platform/sim/simtimer.h"
#include "qtapplication.h"
#include "view/tilmakview.h"
#include "waitfor.h"

using namespace std::chrono_literals;
using tilmaktest::ProcessEvents;
using tilmaktest::WaitFor;

namespace {

constexpr int kW = 2000, kH = 1500;
const CRect kWindow(60, 40, 860, 640); // 3 x 3 tiles, steps 640 and 480

class OffscreenApp : public CTilmakApp {
protected:
    bool InitPlatform() override { return true; }
    void ConnectPlatform(CMainFrame*) override {}
};

// A map's colours without black, so every pixel survives a paste.
std::vector<RGBQUAD> Colours()
{
    std::vector<RGBQUAD> out;
    for (std::uint32_t i = 0; i < StandardPaletteSize(8); ++i)
        if (StandardPalette(8)[i].rgbRed | StandardPalette(8)[i].rgbGreen | StandardPalette(8)[i].rgbBlue)
            out.push_back(StandardPalette(8)[i]);
    return out;
}

// The main frame's document capturing a simulated map program, the automatic capture's ticks
// run by the test. With bFeatureless, a featureless patch lies over the seam between the first
// two tiles: nothing there to check that seam by.
class UnvouchedEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The capture is kept for a crash while it runs: in a folder of the test's own, never the
        // user's.
        ASSERT_TRUE(state.isValid());
        setenv("XDG_STATE_HOME", state.path().toLocal8Bit().constData(), 1);
        app = std::make_unique<OffscreenApp>();
        ASSERT_TRUE(app->InitInstance({}));
        frame = app->GetMainWnd();
        doc = frame->GetActiveDocument();
        view = frame->GetActiveView();
        // What the program does once it runs (looking for a kept capture among it) before the
        // capture begins.
        WaitFor([] { return false; }, 50ms, ProcessEvents);
    }
    void TearDown() override
    {
        doc->SetPlatform(CapturePlatform{});
        app->ExitInstance();
    }

    void Open(bool bFeatureless)
    {
        inner = std::make_unique<CPatternMapPicture>(kW, kH, Colours(), 13);
        if (bFeatureless)
            picture = std::make_unique<CFlatPatchPicture>(inner.get(), 560, 0, 900, 700, PackColor(Colours()[40]));
        desktop =
            std::make_unique<CSimDesktop>(ScreenSize{1920, 1200}, kWindow, bFeatureless ? picture.get() : inner.get());
        desktop->SetClock([this] { return timer.GetNow(); });
        timer.SetHandler([this](int id) {
            if (id == kAutoCaptureTimerId)
                doc->Step();
        });
        CapturePlatform platform{desktop.get(), desktop.get(), desktop.get(), &timer};
        platform.pTimer = &timer;
        doc->SetPlatform(platform);
        doc->SetCaptureSettings({.BPP = 8, .delay = 0.0f, .settle = true});
        doc->SetRegion(kWindow);
        doc->SetMapTotal(MapAxis::Width, kW);
        doc->SetMapTotal(MapAxis::Height, kH);
        doc->BeginCapture();
        ASSERT_TRUE(doc->PrepareMosaic());
        desktop->SetOffset(0, 0);
    }

    // Whether the mosaic point (x, y) is in the visible part of the view.
    bool InView(double x, double y) const
    {
        const double zoom = doc->GetZoom();
        const QPoint scroll = view->GetScrollPosition();
        const QRect visible(scroll, view->viewport()->size());
        return visible.contains(QPoint(static_cast<int>(x * zoom), static_cast<int>(y * zoom)));
    }

    static QAbstractButton* Button(QMessageBox* pBox, const char* name)
    {
        return pBox->findChild<QAbstractButton*>(QLatin1String(name));
    }

    QTemporaryDir state;
    std::unique_ptr<OffscreenApp> app;
    CMainFrame* frame = nullptr;
    CTilmakDoc* doc = nullptr;
    CTilmakView* view = nullptr;
    CSimTimer timer;
    std::unique_ptr<IMapPicture> inner, picture;
    std::unique_ptr<CSimDesktop> desktop;
};

const char* const kWarningTile2 = "拼图可能从第 2 幅（第 1 行，第 2 列）起有误：这一幅与前一幅的接缝未能核对，"
                                  "从这一幅起，后面的部分可能整体错位。";

TEST_F(UnvouchedEndTest, AnUncheckedSeamEndsWithTheBoxTheSeamInViewAndCaptureAgainFromItsTile)
{
    Open(true);
    // Zoomed in and the seams turned off: the box's seam must be brought into view and shown.
    doc->OnViewZoomIn();
    doc->OnViewZoomIn();
    frame->OnCmdMsg(ID_VIEW_SEAMS, nullptr);
    ASSERT_FALSE(view->IsShowingSeams());

    QStringList texts, againLabels;
    bool seamsShownAtBox = false, seamInViewAtBox = false;
    CModalScript script;
    script
        .When<QMessageBox>([&](QMessageBox* pBox) {
            texts << pBox->text();
            seamsShownAtBox = view->IsShowingSeams();
            seamInViewAtBox = InView(640, 300); // the middle of the left edge of tile 2
            QAbstractButton* pAgain = Button(pBox, "captureagain");
            ASSERT_NE(pAgain, nullptr);
            againLabels << pAgain->text();
            desktop->SetOffset(640, 0); // the map put back where the walk needs it
            pAgain->click();
        })
        .Then([&] { return doc->IsAutoCapturing(); },
              [&] {
                  // The tiles from tile 2 on are taken anew once the map has been brought back
                  // there, each drag back measured: the new seam is checked, no box again.
                  EXPECT_LE(doc->GetReport().GetTiles().size(), 1u);
                  timer.RunUntilIdle(100000);
              });
    script.Start();
    doc->StartAutoCapture();
    timer.RunUntilIdle(100000);
    ASSERT_TRUE(doc->IsCaptureComplete());
    // At once, before the box: the status bar names the tile.
    EXPECT_EQ(frame->GetMessagePane()->text(), QString::fromUtf8(kWarningTile2));
    ASSERT_TRUE(WaitFor([&] { return script.Finished(); }, 20s, ProcessEvents));

    const QString box =
        QString::fromUtf8(kWarningTile2) + QString::fromUtf8("\n\n拼图上已标出接缝，视图已移到这条接缝处。"
                                                             "可以从这一幅起重新抓图：地图先被放回这一幅，再往后抓。");
    EXPECT_EQ(texts, QStringList{box});
    EXPECT_EQ(againLabels, QStringList{QString::fromUtf8("从第 2 幅起重新抓图(&R)")});
    EXPECT_TRUE(seamsShownAtBox);
    EXPECT_TRUE(seamInViewAtBox);
    EXPECT_TRUE(doc->IsCaptureComplete());
    EXPECT_EQ(doc->GetReport().GetTiles().size(), 9u);
    EXPECT_EQ(timer.GetPendingCount(), 0);
}

TEST_F(UnvouchedEndTest, ACleanCaptureEndsWithoutTheBox)
{
    Open(false);
    CMessageBoxWatcher boxes;
    doc->StartAutoCapture();
    timer.RunUntilIdle(100000);
    ASSERT_TRUE(doc->IsCaptureComplete());
    WaitFor([] { return false; }, 300ms, ProcessEvents);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(frame->GetMessagePane()->text(),
              QString::fromUtf8("共 9 幅：已核对 8，已校正 0，未核对 0，未稳定 0，失败 0。"));
}

// Stopped by the user after the unchecked seam: he may go on, so no box stands in his way, but the
// status bar names the tile and the seams show.
TEST_F(UnvouchedEndTest, AStoppedCaptureNamesTheTileWithoutABox)
{
    Open(true);
    frame->OnCmdMsg(ID_VIEW_SEAMS, nullptr);
    CMessageBoxWatcher boxes;
    doc->StartAutoCapture();
    while (doc->GetReport().GetTiles().size() < 3 && timer.FireNext()) {
    }
    ASSERT_EQ(doc->GetReport().GetTiles().size(), 3u);
    doc->StopAutoCapture();
    timer.RunUntilIdle(100000);
    WaitFor([] { return false; }, 300ms, ProcessEvents);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(frame->GetMessagePane()->text(), QString::fromUtf8(kWarningTile2));
    EXPECT_TRUE(view->IsShowingSeams());
}

// On the private session bus (app.notice): the notification names the tile too.
class CaptureNoticeOfAnUncheckedSeam : public UnvouchedEndTest {};

TEST_F(CaptureNoticeOfAnUncheckedSeam, TheNotificationNamesTheTile)
{
    FakeNotificationService service;
    ASSERT_TRUE(service.IsRegistered());
    Open(true);
    CMessageBoxWatcher boxes;
    boxes.Answer(QString::fromUtf8("关闭"));
    doc->StartAutoCapture();
    timer.RunUntilIdle(100000);
    ASSERT_TRUE(WaitFor([&] { return service.fake.received.size() == 3; }, 5s, ProcessEvents));
    EXPECT_EQ(service.fake.received[1], QString::fromUtf8("抓图完成，拼图可能有误"));
    const QString summary = QString::fromStdString(doc->GetReport().Summary(kW, kH));
    EXPECT_EQ(service.fake.received[2],
              QString::fromUtf8(kWarningTile2) + QString::fromUtf8("回到抓图窗口，可从这一幅起重新抓图。\n") + summary);
    EXPECT_TRUE(WaitFor([&] { return !boxes.texts.empty(); }, 5s, ProcessEvents));
}

} // namespace
