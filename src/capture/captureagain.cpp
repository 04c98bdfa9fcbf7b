// Capturing again from a tile of the walk: the tiles from there on are taken anew. The map is
// first brought back to that tile from wherever it stands: toward its top-left corner until it
// stops, then back link by link, each link measured by the overlap of two grabs.
#include <algorithm>

#include "capture/tilmakdoc.h"

bool CTilmakDoc::CaptureAgainFrom(int posX, int posY)
{
    if (m_nMode != CaptureMode::Capturing || IsSaving() || m_rcRegion.IsRectEmpty())
        return false;
    FinishPaste();
    const std::vector<TileRecord>& tiles = m_report.GetTiles();
    const auto it =
        std::find_if(tiles.begin(), tiles.end(), [&](const TileRecord& t) { return t.x == posX && t.y == posY; });
    if (it == tiles.end())
        return false;
    const std::size_t index = static_cast<std::size_t>(it - tiles.begin());
    // Rows alternate: the tile's row runs right after an even number of steps down.
    const auto downs =
        std::count_if(tiles.begin(), it + 1, [](const TileRecord& t) { return t.direction == DragDirection::Down; });
    const WalkState state{posX, posY, downs % 2 ? DragDirection::Left : DragDirection::Right, DragDirection::None};

    std::unique_ptr<CScreenBitmap> grab = GrabRegion();
    if (!grab)
        return false;
    m_auto.Stop();
    m_againDirection = it->direction;
    m_bTakingAgain = true;
    m_report.TruncateFrom(index);
    m_report.SetMapLost(false);
    // Where the map was found to end, it was found by tiles now taken again: found anew if so.
    m_report.ForgetMapEnd();
    m_walk.ForgetEnds();
    // The tiles taken before from here on may have gone in whole, wherever the walk then thought
    // it stood: the new ones go in whole too, so nothing of the old ones stays beside them.
    m_walk.Shift(0, 0);
    m_walk.Restore(state);
    m_walk.SetEnded(false);
    m_checker.Reset(state);
    m_settle.Reset();
    m_bConfirmEnd = false;
    m_bFinderStep = false;

    FinderGoal goal;
    goal.target = MapPlace{posX, posY};
    goal.regionWidth = m_rcRegion.Width();
    goal.regionHeight = m_rcRegion.Height();
    goal.marginX = GetMarginX();
    goal.marginY = GetMarginY();
    m_finder.Begin(goal, true);
    const FinderAction action = m_finder.Next(std::shared_ptr<const CScreenBitmap>(std::move(grab)), std::nullopt);
    if (action.kind != FinderAction::Kind::Drag) {
        m_finder.Reset();
        return false;
    }
    m_auto.Start(m_clock.NowMs(), static_cast<int>(m_report.GetTiles().size()));
    Notify(CaptureEvent::AutoStarted);
    MakeFinderDrag(action);
    ArmFinderTimer();
    return true;
}
