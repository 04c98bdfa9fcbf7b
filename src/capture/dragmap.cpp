// Dragging the map program's map: one left-button drag inside the capture region, with the grid
// position kept in step. In capture mode the walk decides the drag (serpentine order, ending at
// the end of the bottom row) and the step checker and the settle detector hear of it; in the
// measuring modes the distance the map moved becomes the measured map total (measuring.cpp).
#include "capture/dragplan.h"
#include "capture/tilmakdoc.h"
#include "platform/pointer.h"

bool CTilmakDoc::DragMap(DragDirection nDirection)
{
    m_walk.SetDirection(nDirection);
    const bool capturing = m_nMode == CaptureMode::Capturing;
    // Where the map was found to end before the typed total, the walk ends its rows and columns.
    const WalkExtent extent = capturing ? m_walk.Bounded(TypedExtent()) : TypedExtent();
    DragDirection d = nDirection;
    if (capturing) {
        d = m_walk.Next(nDirection, extent);
        if (d == DragDirection::None)
            return Finish();
    }

    const bool measuringWidth = m_nMode == CaptureMode::MeasuringWidth,
               measuringHeight = m_nMode == CaptureMode::MeasuringHeight;
    const DragStyle& style = m_checker.GetDragStyle();
    DragRequest request;
    request.direction = d;
    request.purpose = capturing         ? DragPurpose::Capture
                      : measuringWidth  ? DragPurpose::MeasureWidth
                      : measuringHeight ? DragPurpose::MeasureHeight
                                        : DragPurpose::Other;
    request.region = m_rcRegion;
    request.posX = m_walk.GetPosX();
    request.posY = m_walk.GetPosY();
    request.mapWidth = extent.mapWidth;
    request.mapHeight = extent.mapHeight;
    request.leadX = style.leadX;
    request.leadY = style.leadY;
    request.pickup = style.pickup;
    const DragPlan plan = PlanDrag(request);
    if (!plan.valid)
        return true; // no such direction: nothing to drag

    const std::int64_t x = request.posX, y = request.posY;
    m_walk.MoveTo(plan.newX, plan.newY);
    if (capturing) {
        // The next grab is checked against the last tile: the walk's steps move the map as the
        // grid position does; any other drag leaves nothing to compare with.
        m_checker.OnDrag(d, plan.newX - x, plan.newY - y);
        m_settle.OnDrag();
        m_walk.SetEnded(false);
    }

    const bool measured = (measuringWidth && plan.newX != x) || (measuringHeight && plan.newY != y);
    if (measured)
        BeginMeasuredDrag();

    // A measuring drag is made by hand, one at a time, so its release is always held still: a map
    // that glided on after it would add the glide to the total. A capture's drags are held once
    // the map has been seen to glide.
    const bool hold = capturing ? style.holdRelease : measured;
    if (IPointer* pPointer = m_platform.pPointer)
        PerformDrag(*pPointer, plan, capturing ? style.pressPause : kSafePressPause, capturing && style.movePause,
                    hold ? kStillReleaseHold : std::chrono::milliseconds(0));

    // Measuring: the total so far is where the region's far edge now stands on the map.
    if (measuringWidth) {
        m_nMapWidth = static_cast<int>(std::int64_t(m_walk.GetPosX()) + m_rcRegion.Width());
        UpdateAllViews(nullptr, kHintMapWidthMeasured);
    } else if (measuringHeight) {
        m_nMapHeight = static_cast<int>(std::int64_t(m_walk.GetPosY()) + m_rcRegion.Height());
        UpdateAllViews(nullptr, kHintMapHeightMeasured);
    }
    if (measured)
        EndMeasuredDrag(measuringWidth, measuringWidth ? plan.newX - x : plan.newY - y);
    return true;
}

bool CTilmakDoc::Finish()
{
    // The last tile has been reached: show the user the program again, and drag nothing.
    m_walk.SetEnded(true);
    FinishPaste();
    if (m_platform.pMainWindow)
        m_platform.pMainWindow->BringToFront();
    Notify(CaptureEvent::Ended);
    return false;
}
