// Waiting for the map: the settle detector with a clock the test moves (the long first quiet, the
// short one once the map has shown how it redraws, a drag taken as missed, the cap), the measurer
// of a size page's drags, and the clock that counts armed intervals where the platform has none.
#include <gtest/gtest.h>

#include <algorithm>

#include "capture/captureclock.h"
#include "capture/measurer.h"
#include "capture/settledetector.h"
#include "simcapturerig.h"

namespace {

constexpr std::int64_t kW = 400, kH = 300, kMX = 40, kMY = 30, kSX = 320;

class ManualClock : public IClock {
public:
    std::uint64_t NowMs() const override { return now; }
    std::uint64_t now = 1000;
};

std::unique_ptr<CScreenBitmap> GrabAt(const IMapPicture& pic, std::int64_t x, std::int64_t y)
{
    auto bmp = CScreenBitmap::Allocate(kW, kH);
    for (std::int64_t j = 0; j < kH; ++j)
        pic.ReadRow(x, y + j, kW, reinterpret_cast<std::uint32_t*>(bmp->GetRow(j)));
    return bmp;
}

// The region while the map program redraws: no part of the map yet.
constexpr std::int64_t kBlank = -1;

// The first grab at or after ms, grabbing every kSettleIntervalMs from the drag on.
constexpr std::uint64_t GrabTime(std::uint64_t ms)
{
    return (ms + kSettleIntervalMs - 1) / kSettleIntervalMs * kSettleIntervalMs;
}

// A capture's drags as the settle detector sees them: the tile before at x = 0, a step right, and
// the map showing `shows(t)` t ms after the drag (the map's x, or kBlank).
struct Settling {
    CPatternMapPicture map{3000, 1000, MapColours(8), 5};
    ManualClock clock;
    CSettleDetector settle{clock};
    std::unique_ptr<CScreenBitmap> previous = GrabAt(map, 0, 0);

    // Offers a grab every kSettleIntervalMs from the drag on; the ms after the drag when the
    // detector took one, and the outcome.
    std::uint64_t Wait(const std::function<std::int64_t(std::uint64_t)>& shows, SettleOutcome& outcome)
    {
        settle.OnDrag();
        const std::uint64_t dragAt = clock.now;
        const StepExpectation expect{previous.get(), kSX, 0};
        for (;;) {
            const std::uint64_t t = clock.now - dragAt;
            const std::int64_t x = shows(t);
            std::unique_ptr<CScreenBitmap> grab = GrabAt(map, std::max<std::int64_t>(x, 0), 0);
            if (x == kBlank)
                for (std::int64_t j = 0; j < kH; ++j)
                    std::fill_n(reinterpret_cast<std::uint32_t*>(grab->GetRow(j)), kW, 0x00E8E8E8u);
            if (settle.Offer(std::move(grab), expect, kMX, kMY)) {
                EXPECT_NE(settle.TakeGrab(), nullptr);
                outcome = settle.Finish();
                return t;
            }
            clock.now += kSettleIntervalMs;
        }
    }
};

TEST(SettleDetector, QuietLongAtFirstThenAsTheMapHasShownItRedraws)
{
    Settling s;
    SettleOutcome outcome;
    const auto atOnce = [](std::uint64_t) { return kSX; };
    // The first drag: the long first quiet, then the overlap agrees.
    EXPECT_EQ(s.Wait(atOnce, outcome), GrabTime(kSettleFirstQuietMs));
    ASSERT_TRUE(outcome.measured);
    EXPECT_EQ(outcome.measured->verdict, OverlapVerdict::Verified);
    EXPECT_FALSE(outcome.unsettled);
    EXPECT_FALSE(s.settle.Finish().measured) << "handed on once";
    // Learned: the short quiet.
    EXPECT_EQ(s.Wait(atOnce, outcome), kSettleQuietMs);
    // A map program that shows nothing of the map for 60 ms: the quiet outlasts such a pause by
    // half again, from then on.
    const auto blankFirst = [](std::uint64_t t) { return t < 60 ? kBlank : kSX; };
    EXPECT_EQ(s.Wait(blankFirst, outcome), 60u + 90u);
    EXPECT_EQ(s.Wait(atOnce, outcome), 90u);
    // A new capture forgets it all.
    s.settle.Reset();
    EXPECT_EQ(s.Wait(atOnce, outcome), GrabTime(kSettleFirstQuietMs));
}

TEST(SettleDetector, ADragThatShowsNothingIsGivenUpOnAfterSeveralAnswers)
{
    Settling s;
    SettleOutcome outcome;
    const auto never = [](std::uint64_t) { return std::int64_t(0); };
    // Before the map has answered any drag: after kMissedDragFirstMs.
    EXPECT_EQ(s.Wait(never, outcome), kMissedDragFirstMs);
    ASSERT_TRUE(outcome.measured);
    EXPECT_EQ(outcome.measured->verdict, OverlapVerdict::NoMovement);
    // A missed drag teaches nothing: still the long wait after the next missed one.
    EXPECT_EQ(s.Wait(never, outcome), kMissedDragFirstMs);
    // A map that answers 150 ms late: later misses wait four times that.
    EXPECT_EQ(s.Wait([](std::uint64_t t) { return t < 150 ? 0 : kSX; }, outcome), GrabTime(150 + kSettleFirstQuietMs));
    // A grab refused after a drag teaches nothing either: what the drag before showed must not be
    // taken for this one's answer.
    s.clock.now += 5000;
    s.settle.OnDrag();
    EXPECT_TRUE(s.settle.Offer(nullptr, {s.previous.get(), kSX, 0}, kMX, kMY));
    s.settle.Finish();
    EXPECT_EQ(s.Wait(never, outcome), 4 * 150u);
    // No sooner than the least wait.
    Settling quick;
    quick.Wait([](std::uint64_t) { return kSX; }, outcome); // answered at once
    EXPECT_EQ(quick.Wait(never, outcome), kMissedDragLeastMs);
}

TEST(SettleDetector, AMapThatNeverSettlesIsTakenAtTheCapAndFlagged)
{
    Settling s;
    SettleOutcome outcome;
    // Every grab differs from the one before.
    EXPECT_EQ(s.Wait([](std::uint64_t t) { return std::int64_t(t / kSettleIntervalMs % 7); }, outcome),
              GrabTime(kSettleCapMs));
    EXPECT_TRUE(outcome.unsettled);
    EXPECT_FALSE(s.settle.Finish().unsettled);
    // A refused grab ends the wait at once, with nothing to check.
    s.settle.OnDrag();
    EXPECT_TRUE(s.settle.Offer(nullptr, {s.previous.get(), kSX, 0}, kMX, kMY));
    EXPECT_EQ(s.settle.TakeGrab(), nullptr);
}

TEST(Measurer, ADragIsMeasuredAsTheMapMovedOnceItIsStill)
{
    const CPatternMapPicture map(3000, 1000, MapColours(8), 5);
    struct Case {
        const char* name;
        std::int64_t moved; // how far the map moved for a planned 320
        std::int64_t correction;
        std::uint64_t after; // ms until measured
        bool lost = false;
    };
    const Case cases[] = {
        {"as planned", kSX, 0, kSettleQuietMs},
        {"5 short", kSX - 5, -5, kSettleQuietMs},
        {"missed: no movement waits the long quiet", 0, -kSX, kSettleLongQuietMs},
        // A glide: nothing alike near the plan, found in what overlap is left.
        {"50 beyond the plan and its margin", kSX + 50, 50, kSettleLongQuietMs},
        {"out of any overlap: lost, the plan stands", kSX + 180, 0, kSettleLongQuietMs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeasurer measurer;
        bool measuredBefore = true;
        EXPECT_EQ(measurer.BeforeDrag(GrabAt(map, 0, 0), kMX, kMY, measuredBefore).by, 0);
        EXPECT_FALSE(measuredBefore);
        measurer.AfterDrag(true, kSX, 0);
        ASSERT_TRUE(measurer.IsPending());
        MeasureCorrection correction;
        std::uint64_t t = 0;
        while (!measurer.Tick(GrabAt(map, c.moved, 0), t, kMX, kMY, correction))
            t += kSettleIntervalMs;
        EXPECT_GE(t, c.after);
        EXPECT_LT(t, c.after + kSettleIntervalMs);
        EXPECT_TRUE(correction.alongX);
        EXPECT_EQ(correction.by, c.correction);
        EXPECT_EQ(correction.lost, c.lost);
        EXPECT_FALSE(measurer.IsPending());
    }
}

// A glide slowing down can look still for a while before it stops: what the map moved after its
// drag was measured is found when the next drag begins.
TEST(Measurer, AMapThatMovedOnAfterItsMeasurementIsMeasuredAgain)
{
    const CPatternMapPicture map(3000, 1000, MapColours(8), 5);
    struct Case {
        const char* name;
        std::int64_t movedOn; // after the measurement, along the drag
        std::int64_t by;
        bool lost;
    };
    const Case cases[] = {
        {"not at all", 0, 0, false},
        {"7 further", 7, 7, false},
        {"200 further", 200, 200, false},
        {"out of any overlap", 420, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMeasurer measurer;
        bool measuredBefore = false;
        measurer.BeforeDrag(GrabAt(map, 0, 0), kMX, kMY, measuredBefore);
        measurer.AfterDrag(true, kSX, 0);
        MeasureCorrection correction;
        std::uint64_t t = 0;
        while (!measurer.Tick(GrabAt(map, kSX, 0), t, kMX, kMY, correction))
            t += kSettleIntervalMs;
        EXPECT_EQ(correction.by, 0);
        correction = measurer.BeforeDrag(GrabAt(map, kSX + c.movedOn, 0), kMX, kMY, measuredBefore);
        EXPECT_EQ(measuredBefore, c.movedOn != 0);
        EXPECT_TRUE(correction.alongX);
        EXPECT_EQ(correction.by, c.by);
        EXPECT_EQ(correction.lost, c.lost);
        // Once: the next drag starts from here.
        measurer.AfterDrag(true, kSX, 0);
        measurer.Drop();
        EXPECT_EQ(measurer.BeforeDrag(GrabAt(map, 0, 0), kMX, kMY, measuredBefore).by, 0);
        EXPECT_FALSE(measuredBefore);
    }
}

TEST(Measurer, TheNextDragOrARefusedGrabEndsTheWait)
{
    const CPatternMapPicture map(3000, 1000, MapColours(8), 5);
    CMeasurer measurer;
    bool measuredBefore = false;
    measurer.BeforeDrag(GrabAt(map, 0, 0), kMX, kMY, measuredBefore);
    measurer.AfterDrag(true, kSX, 0);
    // The next drag comes before the map was still long enough: measured against its start.
    EXPECT_EQ(measurer.BeforeDrag(GrabAt(map, kSX + 3, 0), kMX, kMY, measuredBefore).by, 3);
    EXPECT_TRUE(measuredBefore);
    measurer.AfterDrag(true, kSX, 0);
    MeasureCorrection correction{true, 99};
    EXPECT_TRUE(measurer.Tick(nullptr, 0, kMX, kMY, correction));
    EXPECT_EQ(correction.by, 0) << "a refused grab keeps the planned length";
    measurer.AfterDrag(false, 240, 0);
    measurer.Drop();
    EXPECT_FALSE(measurer.IsPending());
}

TEST(CaptureClock, CountsArmedIntervalsOnlyWithoutThePlatformsClock)
{
    CCaptureClock clock;
    EXPECT_EQ(clock.NowMs(), 0u);
    clock.Waited(15);
    clock.Waited(1000);
    EXPECT_EQ(clock.NowMs(), 1015u);
    ManualClock platform;
    clock.SetSource(&platform);
    clock.Waited(500);
    EXPECT_EQ(clock.NowMs(), 1000u);
    platform.now = 2000;
    EXPECT_EQ(clock.NowMs(), 2000u);
    clock.SetSource(nullptr);
    EXPECT_EQ(clock.NowMs(), 1015u) << "the count goes on from where it was";
}

} // namespace
