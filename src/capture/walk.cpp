#include "capture/walk.h"

#include <algorithm>

void CSerpentineWalk::Restore(const WalkState& state)
{
    m_nPosX = state.posX;
    m_nPosY = state.posY;
    m_nDirection = state.direction;
    m_nPendingDir = state.pendingDir;
}

void CSerpentineWalk::Start(DragDirection direction)
{
    Restore(WalkState{0, 0, direction, DragDirection::None});
}

void CSerpentineWalk::MoveTo(std::int64_t x, std::int64_t y)
{
    m_nPosX = static_cast<int>(x);
    m_nPosY = static_cast<int>(y);
}

void CSerpentineWalk::Shift(int dx, int dy)
{
    m_nPosX += dx;
    m_nPosY += dy;
    m_bOffGrid = true;
}

DragDirection CSerpentineWalk::Next(DragDirection asked, const WalkExtent& extent)
{
    DragDirection d = asked;
    if (m_nPendingDir != DragDirection::None) {
        d = m_nPendingDir;
        m_nPendingDir = DragDirection::None;
        m_nDirection = d;
    }
    const std::int64_t x = m_nPosX, y = m_nPosY;
    const bool bottom = y + extent.regionHeight >= extent.mapHeight || m_bMapEnd;
    const bool rightEdge = d == DragDirection::Right && (x + extent.regionWidth >= extent.mapWidth || m_bRowEnd);
    const bool leftEdge = d == DragDirection::Left && (x <= 0 || m_bRowEnd);
    if (rightEdge || leftEdge) {
        if (bottom)
            return DragDirection::None;
        m_nPendingDir = rightEdge ? DragDirection::Left : DragDirection::Right;
        d = DragDirection::Down;
        m_nDirection = d;
    }
    return d;
}

WalkExtent CSerpentineWalk::Bounded(const WalkExtent& typed) const
{
    WalkExtent e = typed;
    if (m_nKnownRight > 0)
        e.mapWidth = std::min<std::int64_t>(e.mapWidth, m_nKnownRight);
    if (m_nKnownBottom > 0)
        e.mapHeight = std::min<std::int64_t>(e.mapHeight, m_nKnownBottom);
    return e;
}

MapEnd CSerpentineWalk::StopAt(DragDirection direction, const WalkExtent& typed)
{
    MapEnd end;
    if (direction == DragDirection::Right || direction == DragDirection::Left) {
        m_bRowEnd = true;
        if (direction == DragDirection::Right && m_nPosX + typed.regionWidth < typed.mapWidth)
            end.right = m_nKnownRight = static_cast<int>(m_nPosX + typed.regionWidth);
    } else if (direction == DragDirection::Down) {
        m_bMapEnd = true;
        if (m_nPosY + typed.regionHeight < typed.mapHeight)
            end.bottom = m_nKnownBottom = static_cast<int>(m_nPosY + typed.regionHeight);
    }
    return end;
}

void CSerpentineWalk::TileAfter(DragDirection direction)
{
    if (direction == DragDirection::Down)
        m_bRowEnd = false;
}

void CSerpentineWalk::ForgetEnds()
{
    m_bOffGrid = false;
    m_bRowEnd = false;
    m_bMapEnd = false;
    m_nKnownRight = -1;
    m_nKnownBottom = -1;
    m_bEnded = false;
}
