// Dragging the map program's map: one left-button drag inside the capture region, with the grid
// position kept in step. In capture mode the drags walk the grid in serpentine order (right along
// a row, down, left along the next, ...) and the walk ends at the end of the bottom row; in the
// measuring modes the distance the map moved becomes the measured map total (measuring.cpp).
#include <algorithm>
#include <cstdlib>

#include "capture/geometry.h"
#include "capture/tilmakdoc.h"
#include "platform/hotkeyids.h"

namespace {

struct Point {
    std::int64_t x;
    std::int64_t y;
};

} // namespace

int CTilmakDoc::DragMap(int nDirection)
{
    int d = nDirection;
    m_nDirection = d;

    const bool capturing = m_nMode == CaptureMode::Capturing;
    // Where the map was found to end before the typed total, the walk ends its rows and columns.
    std::int64_t W = m_nMapWidth, H = m_nMapHeight;
    if (capturing && m_check.knownRight > 0)
        W = std::min<std::int64_t>(W, m_check.knownRight);
    if (capturing && m_check.knownBottom > 0)
        H = std::min<std::int64_t>(H, m_check.knownBottom);
    const std::int64_t x = m_nPosX, y = m_nPosY;
    const std::int64_t left = m_rcRegion.left, top = m_rcRegion.top;
    const std::int64_t right = m_rcRegion.right, bottom = m_rcRegion.bottom;
    const std::int64_t rw = right - left, rh = bottom - top;

    if (capturing) {
        // A row turn stored by the previous call decides this one, whatever was asked.
        if (m_nPendingDir != 0) {
            d = m_nPendingDir;
            m_nPendingDir = 0;
            m_nDirection = d;
        }
        const bool bottom = y + rh >= H || m_check.mapEnd;
        if (d == CAPDIR_RIGHT && (x + rw >= W || m_check.rowEnd)) {
            if (bottom)
                return Finish();
            d = CAPDIR_DOWN;
            m_nPendingDir = CAPDIR_LEFT;
            m_nDirection = d;
        } else if (d == CAPDIR_LEFT && (x <= 0 || m_check.rowEnd)) {
            if (bottom)
                return Finish();
            d = CAPDIR_DOWN;
            m_nPendingDir = CAPDIR_RIGHT;
            m_nDirection = d;
        }
    }

    const std::int64_t mX = capture_geometry::Margin(rw), mY = capture_geometry::Margin(rh);
    const std::int64_t sX = capture_geometry::StepLength(rw), sY = capture_geometry::StepLength(rh);
    const std::int64_t lastX = capture_geometry::LastStep(rw, W), lastY = capture_geometry::LastStep(rh, H);
    const std::int64_t midX = (left + right) / 2, midY = (top + bottom) / 2;
    const bool measuringWidth = m_nMode == CaptureMode::MeasuringWidth,
               measuringHeight = m_nMode == CaptureMode::MeasuringHeight;

    // The press point lies m back from the release point, which is one margin inside the edge the
    // pointer moves toward: the whole drag stays inside the region. A walk step's pointer travels
    // the step and the lead learned for its axis.
    std::int64_t m = 0;
    Point press{}, release{};
    std::int64_t newX = x, newY = y;
    const auto travel = [&](std::int64_t step, int lead, std::int64_t regionSize, std::int64_t margin) {
        const std::int64_t t = capturing ? step + lead : step;
        return std::clamp<std::int64_t>(t, 1, std::max<std::int64_t>(1, regionSize - margin - 1));
    };
    switch (d) {
    case CAPDIR_RIGHT:
    case CAPDIR_RIGHT10:
        if (d == CAPDIR_RIGHT10)
            m = rw / 10;
        else
            m = capturing && W - (x + rw) < sX ? (W - (x + rw) > 0 ? W - (x + rw) : lastX) : sX;
        press = {left + mX + travel(m, d == CAPDIR_RIGHT ? m_check.leadX : 0, rw, mX), midY};
        release = {left + mX, midY};
        if ((capturing && d == CAPDIR_RIGHT) || measuringWidth)
            newX = x + m;
        break;
    case CAPDIR_LEFT:
    case CAPDIR_LEFT10:
        if (d == CAPDIR_LEFT10)
            m = rw / 10;
        else
            m = capturing && x + rw == W ? (lastX != 0 ? lastX : sX) : sX;
        // A tile that went where the map really was may stand closer to the left edge than a step.
        if (capturing && d == CAPDIR_LEFT && x > 0 && m > x)
            m = x;
        press = {right - mX - travel(m, d == CAPDIR_LEFT ? m_check.leadX : 0, rw, mX), midY};
        release = {right - mX, midY};
        if ((capturing && d == CAPDIR_LEFT) || measuringWidth)
            newX = x - m;
        break;
    case CAPDIR_DOWN:
    case CAPDIR_DOWN10:
        if (d == CAPDIR_DOWN10)
            m = rh / 10;
        else
            m = capturing && H - (y + rh) < sY ? (H - (y + rh) > 0 ? H - (y + rh) : lastY) : sY;
        press = {midX, top + mY + travel(m, d == CAPDIR_DOWN ? m_check.leadY : 0, rh, mY)};
        release = {midX, top + mY};
        if ((capturing && d == CAPDIR_DOWN) || measuringHeight)
            newY = y + m;
        break;
    case CAPDIR_UP:
    case CAPDIR_UP10:
        m = d == CAPDIR_UP10 ? rh / 10 : sY;
        press = {midX, bottom - mY - m};
        release = {midX, bottom - mY};
        if (measuringHeight)
            newY = y - m;
        break;
    default:
        return 1; // no such direction: nothing to drag
    }
    // Once the capture has missed a drag, a first move a short way toward the release point
    // (beyond it by at most a margin, for a drag shorter than that), so that a map that picks
    // itself up on a drag's first move follows the rest of it.
    const std::int64_t dragX = release.x - press.x, dragY = release.y - press.y;
    const std::int64_t length = std::abs(dragX) + std::abs(dragY);
    const std::int64_t pickup =
        capturing && m_check.pickup ? std::min<std::int64_t>(kDragPickup, length + (dragX != 0 ? mX : mY)) : 0;
    const Point first{press.x + (dragX > 0   ? pickup
                                 : dragX < 0 ? -pickup
                                             : 0),
                      press.y + (dragY > 0   ? pickup
                                 : dragY < 0 ? -pickup
                                             : 0)};
    m_nPosX = static_cast<int>(newX);
    m_nPosY = static_cast<int>(newY);
    if (capturing) {
        // The next grab is checked against the last tile: the walk's steps move the map as the
        // grid position does; any other drag leaves nothing to compare with.
        m_check.dragPending = true;
        m_check.dragDirection = d;
        m_check.dragTime = Now();
        m_check.settling = false;
        m_check.haveResult = false;
        m_check.walkEnded = false;
        if (d == CAPDIR_RIGHT || d == CAPDIR_LEFT || d == CAPDIR_DOWN) {
            m_check.expectX += newX - x;
            m_check.expectY += newY - y;
        } else {
            m_check.previous.reset();
        }
    }

    const bool measured = (measuringWidth && newX != x) || (measuringHeight && newY != y);
    if (measured)
        BeginMeasuredDrag();

    // Press, drag, release, then park the pointer in the screen's corner, out of the next grab.
    if (IPointer* pPointer = m_platform.pPointer) {
        pPointer->SetPressPause(capturing ? m_check.pressPause : kSafePressPause);
        pPointer->SetMovePause(capturing && m_check.movePause);
        pPointer->MoveTo(static_cast<int>(press.x), static_cast<int>(press.y));
        pPointer->LeftButtonDown();
        if (pickup > 0)
            pPointer->MoveTo(static_cast<int>(first.x), static_cast<int>(first.y));
        pPointer->MoveTo(static_cast<int>(release.x), static_cast<int>(release.y));
        pPointer->LeftButtonUp();
        pPointer->MoveTo(0, 0);
        pPointer->Flush();
    }

    // Measuring: the total so far is where the region's far edge now stands on the map.
    if (measuringWidth) {
        m_nMapWidth = static_cast<int>(std::int64_t(m_nPosX) + rw);
        UpdateAllViews(nullptr, kHintMapWidthMeasured);
    } else if (measuringHeight) {
        m_nMapHeight = static_cast<int>(std::int64_t(m_nPosY) + rh);
        UpdateAllViews(nullptr, kHintMapHeightMeasured);
    }
    if (measured)
        EndMeasuredDrag(measuringWidth, measuringWidth ? newX - x : newY - y);
    return 1;
}

int CTilmakDoc::Finish()
{
    // The last tile has been reached: show the user the program again, and drag nothing.
    m_check.walkEnded = true;
    FinishPaste();
    if (m_platform.pMainWindow)
        m_platform.pMainWindow->BringToFront();
    Notify(CaptureEvent::Ended);
    return 0;
}
