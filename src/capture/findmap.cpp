// Bringing the map back when a drag put it somewhere else: the finder (mapfinder.h) says which
// drags, the document makes them and offers the grab after each, a while later, as a step's grab;
// the step that lost the map goes on once the map stands where the walk needs it. Also the map's
// end, taken only from a map that is still where it stopped a while after the drag.
#include <algorithm>
#include <utility>

#include "capture/dragplan.h"
#include "capture/tilmakdoc.h"
#include "platform/pointer.h"

namespace {

// Between a finder's drag and the grab after it, in a capture by hand (an automatic capture waits
// as after any drag): long enough for a map that glides to stop.
constexpr unsigned kFinderPauseMs = 600;
// Between the last missed drag and the grab that tells whether the map really ends there.
constexpr unsigned kEndConfirmMs = 600;

} // namespace

bool CTilmakDoc::FindMap(const std::shared_ptr<const CScreenBitmap>& grab, StepVerdict& v)
{
    const bool finding = m_finder.IsFinding();
    if (!finding && !v.found && !v.lost)
        return false;
    if (!grab)
        return false; // a refused grab: reported as it is
    if (v.check == SeamCheck::Verified || v.check == SeamCheck::Corrected) {
        m_finder.Reset(); // back where the walk can go on
        return false;
    }
    const MapPlace target{m_walk.GetPosX(), m_walk.GetPosY()};
    const StepExpectation expect = m_checker.GetExpectation();
    const MapPlace previousAt{target.x - expect.expectX, target.y - expect.expectY};
    if (!finding) {
        if (v.lost)
            m_report.AddRegained();
        else
            m_report.AddFound();
        FinderGoal goal;
        goal.target = target;
        goal.previous = expect.previous;
        goal.previousAt = previousAt;
        goal.direction = v.direction;
        goal.regionWidth = m_rcRegion.Width();
        goal.regionHeight = m_rcRegion.Height();
        goal.marginX = GetMarginX();
        goal.marginY = GetMarginY();
        m_finder.Begin(goal);
    }
    std::optional<MapPlace> at;
    if (v.found)
        at = MapPlace{previousAt.x + v.foundX, previousAt.y + v.foundY};
    const FinderAction action = m_finder.Next(grab, at);
    switch (action.kind) {
    case FinderAction::Kind::Arrived:
        // Every link from a place known to this one was measured: the tile stands where planned.
        if (v.check != SeamCheck::First)
            v.check = SeamCheck::Verified;
        v.found = v.lost = false;
        // A tile taken again goes in as the walk first came to it.
        if (std::exchange(m_bTakingAgain, false))
            v.direction = m_againDirection;
        else if (v.direction == DragDirection::None)
            v.direction = m_againDirection;
        return false;
    case FinderAction::Kind::Drag:
        MakeFinderDrag(action);
        m_bFinderStep = true;
        return true;
    case FinderAction::Kind::GiveUp:
        break;
    }
    // Nowhere to be found: the capture stops here, and says so; nothing goes in where it would be
    // a guess.
    m_report.SetMapLost(true);
    const bool wasRunning = m_auto.IsRunning();
    m_auto.Stop();
    m_bFinderStep = true;
    if (wasRunning)
        Notify(CaptureEvent::AutoStopped);
    return true;
}

void CTilmakDoc::MakeFinderDrag(const FinderAction& action)
{
    const DragPlan plan = PlanTravelDrag(m_rcRegion, action.travelX, action.travelY);
    m_checker.OnCorrectiveDrag();
    m_settle.OnDrag();
    const DragStyle& style = m_checker.GetDragStyle();
    if (IPointer* pPointer = m_platform.pPointer; pPointer && plan.valid) {
        // The finder measures where each of its drags put the map: a map that glided on after one
        // would send it after a place the map has left, so its releases are always held still.
        PerformDrag(*pPointer, plan, style.pressPause, style.movePause, kStillReleaseHold);
    }
}

void CTilmakDoc::ArmFinderTimer()
{
    const unsigned interval = GetAutoCaptureInterval();
    ArmTimer(kAutoCaptureTimerId, m_auto.IsRunning() ? interval : std::max(interval, kFinderPauseMs));
}

void CTilmakDoc::ConfirmMapEnd()
{
    m_bConfirmEnd = false;
    const std::unique_ptr<CScreenBitmap> grab = GrabRegion();
    const StepExpectation expect = m_checker.GetExpectation();
    // The map went on after all (a glide that ended after the drags were given up on): the next
    // drag makes the step again, and its check finds the map wherever it stands.
    if (!grab || !expect.previous || !GrabsAgree(*expect.previous, *grab))
        return;
    const MapEnd end = m_walk.StopAt(m_endDirection, TypedExtent());
    m_report.SetMapEnd(end.right, end.bottom);
}

void CTilmakDoc::AwaitMapEnd(DragDirection direction)
{
    m_bConfirmEnd = true;
    m_endDirection = direction;
    ArmTimer(kAutoCaptureTimerId, std::max(GetAutoCaptureInterval(), kEndConfirmMs));
}
