// Stepping and automatic capture through the application's message filter, as hotkeys and timer
// ticks reach the document: the automatic-capture state machine, the timer interval, and the
// measuring modes, where stepping only drags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "simcapturerig.h"

namespace {

const CRect kRegion(100, 50, 900, 650);

std::unique_ptr<CaptureRig> StartedCapture(int W = 2000, int H = 1500)
{
    auto rig = std::make_unique<CaptureRig>(std::make_unique<CPatternMapPicture>(W, H, MapColours(8)), kRegion);
    rig->SetMapSize(W, H);
    EXPECT_EQ(rig->OpenStartPage(), MosaicState::Ready);
    return rig;
}

TEST(AutoCapture, StartRunsAStepAtOnceAndArmsTheTimer)
{
    auto rig = StartedCapture();
    rig->SetDelay(1.5f);
    rig->Hotkey(AUTOSTART);
    EXPECT_EQ(rig->doc.GetAutoState(), AutoCaptureState::Running);
    EXPECT_EQ(rig->desktop->GetGrabCount(), 2); // the mosaic's seed pixel, then the first tile
    EXPECT_EQ(rig->desktop->GetDragCount(), 1);
    EXPECT_EQ(rig->doc.GetPosX(), 640);
    EXPECT_TRUE(rig->timer.IsArmed(kAutoCaptureTimerId));
    EXPECT_EQ(rig->timer.GetLastInterval(kAutoCaptureTimerId), 1500u);
    // The pointer was hidden for the grab and shown again.
    EXPECT_EQ(rig->desktop->GetGrabsWithPointerShown(), 1); // only the seed pixel's grab
}

TEST(AutoCapture, StartTwiceDoesNothingTheSecondTime)
{
    auto rig = StartedCapture();
    rig->Hotkey(AUTOSTART);
    rig->Hotkey(AUTOSTART);
    EXPECT_EQ(rig->desktop->GetDragCount(), 1);
    EXPECT_EQ(rig->timer.GetArmCount(), 1);
}

TEST(AutoCapture, StopWhileArmedLetsExactlyOneMoreStepHappen)
{
    auto rig = StartedCapture();
    rig->Hotkey(AUTOSTART);
    ASSERT_TRUE(rig->timer.FireNext()); // second tile
    rig->Hotkey(AUTOSTOP);
    EXPECT_EQ(rig->doc.GetAutoState(), AutoCaptureState::Stopped);
    EXPECT_TRUE(rig->timer.IsArmed(kAutoCaptureTimerId)); // left alone
    const int grabs = rig->desktop->GetGrabCount(), drags = rig->desktop->GetDragCount();
    ASSERT_TRUE(rig->timer.FireNext());
    EXPECT_EQ(rig->desktop->GetGrabCount(), grabs + 1);
    EXPECT_EQ(rig->desktop->GetDragCount(), drags + 1);
    EXPECT_FALSE(rig->timer.IsArmed(kAutoCaptureTimerId));
    EXPECT_FALSE(rig->timer.FireNext());
}

TEST(AutoCapture, AFinishedCaptureStartsAgainOnlyAfterStopOrClear)
{
    auto rig = StartedCapture();
    rig->AutoCapture();
    EXPECT_EQ(rig->doc.GetAutoState(), AutoCaptureState::Running); // finished by itself, still "running"
    EXPECT_TRUE(rig->doc.IsCaptureComplete());
    const int grabs = rig->desktop->GetGrabCount();
    rig->Hotkey(AUTOSTART);
    EXPECT_EQ(rig->desktop->GetGrabCount(), grabs);
    EXPECT_FALSE(rig->timer.IsArmed(kAutoCaptureTimerId));

    rig->Hotkey(AUTOSTOP);
    rig->Hotkey(AUTOSTART); // grabs the last tile again; the walk is over, so no drag and no timer
    EXPECT_EQ(rig->desktop->GetGrabCount(), grabs + 1);
    EXPECT_FALSE(rig->timer.IsArmed(kAutoCaptureTimerId));

    // After clearing, the start page opens again and a new capture runs.
    rig->doc.DeleteContents();
    EXPECT_EQ(rig->doc.GetAutoState(), AutoCaptureState::Stopped);
    rig->OpenStartPage();
    rig->Hotkey(AUTOSTART);
    EXPECT_EQ(rig->desktop->GetGrabCount(), grabs + 2);
    EXPECT_TRUE(rig->timer.IsArmed(kAutoCaptureTimerId));
}

TEST(AutoCapture, StepAndSnapByHand)
{
    auto rig = StartedCapture();
    rig->Hotkey(STEP);
    EXPECT_EQ(rig->desktop->GetGrabCount(), 2);
    EXPECT_EQ(rig->doc.GetPosX(), 640);
    EXPECT_FALSE(rig->timer.IsArmed(kAutoCaptureTimerId)); // stopped: no timer
    rig->Hotkey(SNAP);
    EXPECT_EQ(rig->desktop->GetGrabCount(), 3);
    EXPECT_EQ(rig->doc.GetPosX(), 640); // no drag
    EXPECT_EQ(rig->desktop->GetDragCount(), 1);
    EXPECT_EQ(rig->desktop->GetGrabsWithPointerShown(), 1);

    // STEP while running steps at once and re-arms, replacing the pending tick.
    rig->Hotkey(AUTOSTART);
    rig->Hotkey(STEP);
    EXPECT_EQ(rig->doc.GetPosY(), 480); // second step of the start: the row turn
    EXPECT_EQ(rig->timer.GetPendingCount(), 1);
}

TEST(AutoCapture, NothingReachesAnIdleDocumentAndTheTimerStillStops)
{
    auto rig = StartedCapture();
    rig->Hotkey(AUTOSTART);
    rig->doc.EndCapture(); // the start page closed
    ASSERT_TRUE(rig->timer.IsArmed(kAutoCaptureTimerId));
    const int grabs = rig->desktop->GetGrabCount();
    EXPECT_TRUE(rig->timer.FireNext());
    EXPECT_EQ(rig->desktop->GetGrabCount(), grabs);
    EXPECT_FALSE(rig->timer.IsArmed(kAutoCaptureTimerId));
    rig->Hotkey(STEP);
    EXPECT_EQ(rig->desktop->GetGrabCount(), grabs);
}

TEST(AutoCapture, TimerIntervalIsTheDelayInWholeMillisecondsWithinAnHour)
{
    struct Case {
        float delay;
        unsigned ms;
    };
    const Case cases[] = {
        {1.0f, 1000},
        {1.5f, 1500},
        {0.0f, 0},    // the platform's shortest
        {0.0015f, 1}, // truncated
        {3600.0f, 3600000},
        {-1.0f, 0},      // a negative delay from the settings file
        {1e9f, 3600000}, // years
        {std::numeric_limits<float>::infinity(), 3600000},
        {-std::numeric_limits<float>::infinity(), 0},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        auto rig = StartedCapture();
        rig->SetDelay(c.delay);
        EXPECT_EQ(rig->doc.GetAutoCaptureInterval(), c.ms);
        rig->Hotkey(AUTOSTART);
        EXPECT_EQ(rig->timer.GetLastInterval(kAutoCaptureTimerId), c.ms);
    }
}

// --- Measuring modes: stepping is dragging ---

struct MeasuringRig {
    CaptureRig rig;
    // The width page as the document sees it: a view that shows each measured width.
    struct Page : IDocumentView {
        const CTilmakDoc* pDoc = nullptr;
        std::vector<int> shown;
        void OnUpdate(int nHint) override
        {
            if (nHint == kHintMapWidthMeasured)
                shown.push_back(pDoc->GetMapWidth());
        }
    } page;

    MeasuringRig() : rig(std::make_unique<CPatternMapPicture>(20000, 3000, MapColours(8)), kRegion)
    {
        // The width page as it opens: measuring mode, from position 0, rightwards.
        page.pDoc = &rig.doc;
        rig.doc.AddView(&page);
        rig.doc.BeginMeasuring(MapAxis::Width);
        rig.desktop->SetOffset(0, 0);
    }
    // The next tick of the automatic dragging, after the grabs that measure the drag before it.
    bool FireDragTick()
    {
        while (rig.timer.IsArmed(kMeasureTimerId))
            rig.timer.FireNext();
        return rig.timer.FireNext();
    }
};

TEST(MeasuringByHotkeys, DirectionHotkeysDragAndShowTheTotal)
{
    MeasuringRig m;
    m.rig.Hotkey(CAPDIR_RIGHT);
    m.rig.Hotkey(CAPDIR_RIGHT);
    m.rig.Hotkey(CAPDIR_RIGHT10);
    m.rig.Hotkey(CAPDIR_DOWN); // steer across
    EXPECT_EQ(m.page.shown, (std::vector<int>{1440, 2080, 2160, 2160}));
    EXPECT_EQ(m.rig.doc.GetMapWidth(), 2160);
    // The map program moved exactly as far as the document counted.
    EXPECT_EQ(m.rig.desktop->GetOffsetX(), 1360);
    EXPECT_EQ(m.rig.desktop->GetOffsetY(), 480);
    // No tile in measuring modes: SNAP does nothing, STEP only drags (across: nothing to measure).
    const int grabs = m.rig.desktop->GetGrabCount();
    m.rig.Hotkey(SNAP);
    m.rig.Hotkey(STEP);
    EXPECT_EQ(m.rig.desktop->GetGrabCount(), grabs);
    EXPECT_EQ(m.rig.doc.GetMapWidth(), 2160); // STEP dragged down, the current direction
    EXPECT_EQ(m.rig.desktop->GetOffsetY(), 960);
    EXPECT_FALSE(m.rig.doc.GetImage().IsValid());
}

TEST(MeasuringByHotkeys, AutomaticDraggingRunsUntilStoppedAndFollowsHotkeys)
{
    MeasuringRig m;
    m.rig.SetDelay(0.5f);
    m.rig.Hotkey(AUTOSTART);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m.FireDragTick());
    EXPECT_EQ(m.rig.doc.GetMapWidth(), 4 * 640 + 800);
    EXPECT_EQ(m.rig.timer.GetNow(), 1500u);

    // The current direction's hotkey drags at once and restarts the wait.
    m.rig.Hotkey(CAPDIR_RIGHT);
    EXPECT_EQ(m.rig.doc.GetMapWidth(), 5 * 640 + 800);
    EXPECT_TRUE(m.rig.timer.IsArmed(kAutoCaptureTimerId));

    // Another direction only steers the drags to come.
    const int drags = m.rig.desktop->GetDragCount();
    m.rig.Hotkey(CAPDIR_LEFT10);
    EXPECT_EQ(m.rig.desktop->GetDragCount(), drags);
    EXPECT_EQ(m.rig.doc.GetDirection(), DragDirection::Left10);
    ASSERT_TRUE(m.FireDragTick());
    EXPECT_EQ(m.rig.doc.GetMapWidth(), 5 * 640 + 800 - 80);

    m.rig.Hotkey(AUTOSTOP);
    ASSERT_TRUE(m.FireDragTick()); // the tick armed before the stop
    EXPECT_EQ(m.rig.doc.GetMapWidth(), 5 * 640 + 800 - 160);
    EXPECT_FALSE(m.FireDragTick());
    EXPECT_EQ(m.rig.desktop->GetOffsetX(), 5 * 640 - 160);

    // Stopped: a direction hotkey drags without a timer.
    m.rig.Hotkey(CAPDIR_RIGHT);
    EXPECT_EQ(m.rig.doc.GetMapWidth(), 6 * 640 + 800 - 160);
    EXPECT_FALSE(m.rig.timer.IsArmed(kAutoCaptureTimerId));
}

} // namespace
