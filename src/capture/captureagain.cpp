// Capturing again from a tile of the capture: the walk put back on that tile and the automatic
// capture started from there, the tiles from it on taken anew.
#include "capture/tilmakdoc.h"

#include "platform/mainwindowtimer.h"

bool CTilmakDoc::CaptureAgainFrom(int posX, int posY)
{
    if (m_nMode != CaptureMode::Capturing)
        return false;
    const std::vector<TileRecord>& tiles = m_report.GetTiles();
    std::size_t index = 0;
    while (index < tiles.size() && (tiles[index].x != posX || tiles[index].y != posY))
        ++index;
    if (index == tiles.size())
        return false;
    WalkState at{posX, posY, DragDirection::Right, DragDirection::None};
    if (index > 0) {
        // The walk as it stood on that tile: the drag that led there, and after a row's turn the
        // new row's way, right on odd rows and left on even ones.
        at.direction = tiles[index].direction;
        if (!IsWalkStep(at.direction))
            return false;
        if (at.direction == DragDirection::Down)
            at.pendingDir = m_report.PlaceInWalk(index).row % 2 == 1 ? DragDirection::Right : DragDirection::Left;
    }

    const bool wasRunning = IsAutoCapturing();
    m_auto.Stop();
    if (IMainWindowTimer* pTimer = m_platform.pTimer)
        pTimer->KillTimer(kAutoCaptureTimerId);
    FinishPaste();
    if (wasRunning)
        Notify(CaptureEvent::AutoStopped);

    // The map is taken to stand on that tile: nothing is known yet to check its grab against.
    m_report.KeepFirst(index);
    m_walk.Restore(at);
    m_walk.ForgetEnds();
    // The tiles taken before from here on may have gone in whole, wherever the walk then thought
    // it stood: the new ones go in whole too, so nothing of the old ones stays beside them.
    m_walk.Shift(0, 0);
    m_checker.Reset(at);
    m_settle.Reset();
    StartAutoCapture();
    return true;
}
