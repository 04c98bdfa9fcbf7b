// CaptureReport: what the checks found during one capture, tile by tile, for the summary at its
// end and the seams drawn over the mosaic. A tile's check is that of the seam with the tile grabbed
// before it: whether the map had moved as the drag planned (verified), had moved otherwise and the
// tile went where the map really was (corrected), could not be told (unverified), or did not move
// however often it was dragged (failed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/dragdirection.h"

enum class SeamCheck {
    First,      // the first tile of the capture: no seam to check
    Verified,   // the map moved exactly as planned
    Corrected,  // the map moved otherwise; the tile is where the map really was
    Unverified, // featureless or unlike the tile before: pasted where the drag should have put it
    Failed,     // the map did not move after several drags
};

// Where a tile stands in the walk, counted as a user counts: the k-th tile taken, in row r and
// column c of the grid, each from 1.
struct TilePlaceInWalk {
    int number = 0;
    int row = 0;
    int column = 0;
};

struct TileRecord {
    int x = 0; // the tile's place in the mosaic (left, top) and size
    int y = 0;
    int width = 0;
    int height = 0;
    DragDirection direction = DragDirection::None; // the drag that led to it, None for the first
    SeamCheck check = SeamCheck::First;
    int offsetX = 0; // corrected: how far the map stood from the planned place
    int offsetY = 0;
    int redrags = 0;        // drags the map program missed before this tile
    bool unsettled = false; // the map was still changing when the wait ran out
};

class CaptureReport {
public:
    void Clear();
    void Add(const TileRecord& record) { m_tiles.push_back(record); }
    // Forgets the tiles from index count on, and where the map was found to end: the capture takes
    // them again, and an end found by a walk that may have been off the map is found again if it
    // is real.
    void KeepFirst(std::size_t count)
    {
        if (count < m_tiles.size())
            m_tiles.resize(count);
        m_mapRight = m_mapBottom = -1;
    }
    // The last tile could not be pasted after all.
    void MarkLastFailed()
    {
        if (!m_tiles.empty())
            m_tiles.back().check = SeamCheck::Failed;
    }

    // The map stopped before the typed total: where its right (bottom) edge was found; -1 when not.
    void SetMapEnd(int right, int bottom);
    // Where the map ends is not known any more (the tiles that found it are taken again).
    void ForgetMapEnd()
    {
        m_mapRight = -1;
        m_mapBottom = -1;
    }
    // The map program missed a drag, which was made again.
    void AddRedrag() { ++m_redrags; }
    // A step found the map only by searching the whole overlap with the tile before (it had gone
    // further than a margin from the planned place); and one that found no overlap at all and
    // had the map brought back to a known place (by dragging back, or from the map's corner).
    void AddFound() { ++m_found; }
    void AddRegained() { ++m_regained; }
    int CountFound() const { return m_found; }
    int CountRegained() const { return m_regained; }
    // The map could not be found again after a step: the capture stopped there, short of its end.
    void SetMapLost(bool lost) { m_bMapLost = lost; }
    bool IsMapLost() const { return m_bMapLost; }
    // The first tile, in walk order, whose seam was neither checked nor corrected (unverified or
    // failed); -1 when there is none.
    int FirstUncheckedTile() const;
    // The tiles from `index` on are taken again: their records go.
    void TruncateFrom(std::size_t index)
    {
        if (index < m_tiles.size())
            m_tiles.resize(index);
    }

    const std::vector<TileRecord>& GetTiles() const { return m_tiles; }
    int Count(SeamCheck check) const;
    int CountUnsettled() const;
    int CountRedrags() const { return m_redrags; }
    int GetMapRight() const { return m_mapRight; }
    int GetMapBottom() const { return m_mapBottom; }
    bool IsEmpty() const { return m_tiles.empty(); }
    // True when every seam was verified and nothing else happened.
    bool IsClean() const;
    // The first tile whose seam with the tile before it was not vouched for (neither verified nor
    // corrected): from it on the mosaic may be off as a whole. None when every seam was.
    std::optional<TileRecord> FirstUnvouchedTile() const;
    // The same tile's index in GetTiles().
    std::optional<std::size_t> FirstUnvouchedIndex() const;
    // Where the tile at index stands in the walk: the rows are counted by the drags down, the
    // columns by the drags along the row, as the serpentine walk made them.
    TilePlaceInWalk PlaceInWalk(std::size_t index) const;

    // The summary in the interface's language: tiles, verified, corrected with their offsets,
    // unverified, unsettled, failed, missed drags and where the map ended; a sentence a line.
    std::string Summary(int typedWidth, int typedHeight) const;

private:
    std::vector<TileRecord> m_tiles;
    int m_redrags = 0;
    int m_found = 0;
    int m_regained = 0;
    bool m_bMapLost = false;
    int m_mapRight = -1;
    int m_mapBottom = -1;
};
