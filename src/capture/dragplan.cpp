#include "capture/dragplan.h"

#include <algorithm>
#include <cstdlib>

#include "capture/geometry.h"
#include "platform/pointer.h"

DragPlan PlanDrag(const DragRequest& r)
{
    const DragDirection d = r.direction;
    const bool capturing = r.purpose == DragPurpose::Capture;
    const bool measuringWidth = r.purpose == DragPurpose::MeasureWidth;
    const bool measuringHeight = r.purpose == DragPurpose::MeasureHeight;
    const std::int64_t W = r.mapWidth, H = r.mapHeight, x = r.posX, y = r.posY;
    const std::int64_t left = r.region.left, top = r.region.top, right = r.region.right, bottom = r.region.bottom;
    const std::int64_t rw = right - left, rh = bottom - top;
    const std::int64_t mX = capture_geometry::Margin(rw), mY = capture_geometry::Margin(rh);
    const std::int64_t sX = capture_geometry::StepLength(rw), sY = capture_geometry::StepLength(rh);
    const std::int64_t lastX = capture_geometry::LastStep(rw, W), lastY = capture_geometry::LastStep(rh, H);
    const std::int64_t midX = (left + right) / 2, midY = (top + bottom) / 2;

    // A walk step's pointer travels the step and the lead learned for its axis.
    const auto travel = [&](std::int64_t step, int lead, std::int64_t regionSize, std::int64_t margin) {
        const std::int64_t t = capturing ? step + lead : step;
        return std::clamp<std::int64_t>(t, 1, std::max<std::int64_t>(1, regionSize - margin - 1));
    };
    DragPlan plan;
    plan.newX = x;
    plan.newY = y;
    std::int64_t m = 0;
    switch (d) {
    case DragDirection::Right:
    case DragDirection::Right10:
        if (d == DragDirection::Right10)
            m = rw / 10;
        else
            m = capturing && W - (x + rw) < sX ? (W - (x + rw) > 0 ? W - (x + rw) : lastX) : sX;
        plan.press = {left + mX + travel(m, d == DragDirection::Right ? r.leadX : 0, rw, mX), midY};
        plan.release = {left + mX, midY};
        if ((capturing && d == DragDirection::Right) || measuringWidth)
            plan.newX = x + m;
        break;
    case DragDirection::Left:
    case DragDirection::Left10:
        if (d == DragDirection::Left10)
            m = rw / 10;
        else
            m = capturing && x + rw == W ? (lastX != 0 ? lastX : sX) : sX;
        // A tile that went where the map really was may stand closer to the left edge than a step.
        if (capturing && d == DragDirection::Left && x > 0 && m > x)
            m = x;
        plan.press = {right - mX - travel(m, d == DragDirection::Left ? r.leadX : 0, rw, mX), midY};
        plan.release = {right - mX, midY};
        if ((capturing && d == DragDirection::Left) || measuringWidth)
            plan.newX = x - m;
        break;
    case DragDirection::Down:
    case DragDirection::Down10:
        if (d == DragDirection::Down10)
            m = rh / 10;
        else
            m = capturing && H - (y + rh) < sY ? (H - (y + rh) > 0 ? H - (y + rh) : lastY) : sY;
        plan.press = {midX, top + mY + travel(m, d == DragDirection::Down ? r.leadY : 0, rh, mY)};
        plan.release = {midX, top + mY};
        if ((capturing && d == DragDirection::Down) || measuringHeight)
            plan.newY = y + m;
        break;
    case DragDirection::Up:
    case DragDirection::Up10:
        m = d == DragDirection::Up10 ? rh / 10 : sY;
        plan.press = {midX, bottom - mY - m};
        plan.release = {midX, bottom - mY};
        if (measuringHeight)
            plan.newY = y - m;
        break;
    default:
        return plan;
    }
    plan.valid = true;
    // Once the capture has missed a drag, a first move a short way toward the release point
    // (beyond it by at most a margin, for a drag shorter than that), so that a map that picks
    // itself up on a drag's first move follows the rest of it.
    const std::int64_t dragX = plan.release.x - plan.press.x, dragY = plan.release.y - plan.press.y;
    const std::int64_t length = std::abs(dragX) + std::abs(dragY);
    const std::int64_t pickup =
        capturing && r.pickup ? std::min<std::int64_t>(kDragPickup, length + (dragX != 0 ? mX : mY)) : 0;
    const auto toward = [pickup](std::int64_t delta) { return delta > 0 ? pickup : delta < 0 ? -pickup : 0; };
    plan.first = {plan.press.x + toward(dragX), plan.press.y + toward(dragY)};
    plan.hasFirst = pickup > 0;
    return plan;
}

DragPlan PlanTravelDrag(const CRect& region, std::int64_t travelX, std::int64_t travelY)
{
    DragPlan plan;
    const auto axis = [](std::int64_t lo, std::int64_t hi, std::int64_t travel, std::int64_t& press,
                         std::int64_t& release) {
        const std::int64_t size = hi - lo, margin = capture_geometry::Margin(size);
        const std::int64_t longest = std::max<std::int64_t>(0, size - 2 * margin - 1);
        travel = std::clamp(travel, -longest, longest);
        release = travel > 0 ? hi - margin - 1 : travel < 0 ? lo + margin : (lo + hi) / 2;
        press = release - travel;
    };
    axis(region.left, region.right, travelX, plan.press.x, plan.release.x);
    axis(region.top, region.bottom, travelY, plan.press.y, plan.release.y);
    plan.first = plan.press;
    plan.valid = plan.press.x != plan.release.x || plan.press.y != plan.release.y;
    return plan;
}

void PerformDrag(IPointer& pointer, const DragPlan& plan, std::chrono::milliseconds pressPause, bool movePause,
                 std::chrono::milliseconds releaseHold)
{
    pointer.SetPressPause(pressPause);
    pointer.SetMovePause(movePause);
    pointer.SetReleaseHold(releaseHold);
    pointer.MoveTo(static_cast<int>(plan.press.x), static_cast<int>(plan.press.y));
    pointer.LeftButtonDown();
    if (plan.hasFirst)
        pointer.MoveTo(static_cast<int>(plan.first.x), static_cast<int>(plan.first.y));
    pointer.MoveTo(static_cast<int>(plan.release.x), static_cast<int>(plan.release.y));
    pointer.LeftButtonUp();
    pointer.MoveTo(0, 0);
    pointer.Flush();
}
