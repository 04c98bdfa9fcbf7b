#include "capture/mapfinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "capture/overlapcheck.h"

namespace {

// Drags toward the corner before the map is taken not to stop anywhere: enough to cross a map of
// several hundred regions along either axis.
constexpr int kMaxCornerDrags = 400;
// A map that moves this much less or more than the pointer went is taken as it was measured;
// anything beyond is a slip of one drag, not how the map takes drags.
constexpr double kLeastGain = 0.25;
constexpr double kMostGain = 8.0;

// The longest travel of a drag whose press and release both lie a margin inside the region.
std::int64_t LongestTravel(std::int64_t region, std::int64_t margin)
{
    return std::max<std::int64_t>(1, region - 2 * margin - 2);
}

} // namespace

void CMapFinder::Reset()
{
    *this = CMapFinder();
}

void CMapFinder::Begin(const FinderGoal& goal, bool fromCorner)
{
    Reset();
    m_bFinding = true;
    m_goal = goal;
    if (goal.previous) {
        // The last tile is the first link: its place is known.
        m_link = std::shared_ptr<const CScreenBitmap>(std::shared_ptr<const CScreenBitmap>(), goal.previous);
        m_linkAt = goal.previousAt;
    }
    if (fromCorner) {
        m_link.reset();
        m_phase = Phase::Corner;
        m_nCornerVisits = 1;
    }
}

void CMapFinder::Learn(const MapPlace& at)
{
    if (!m_link || !m_bDragged)
        return;
    const auto learn = [](std::int64_t travel, std::int64_t moved, double& gain, bool& known) {
        // Short drags say little: a few pixels of rounding are a large share of them.
        if (std::abs(travel) < 8 || moved == 0 || (moved > 0) == (travel > 0))
            return;
        gain = std::clamp(double(moved) / double(-travel), kLeastGain, kMostGain);
        known = true;
    };
    learn(m_travelX, at.x - m_linkAt.x, m_gainX, m_bGainKnownX);
    learn(m_travelY, at.y - m_linkAt.y, m_gainY, m_bGainKnownY);
}

FinderAction CMapFinder::Next(std::shared_ptr<const CScreenBitmap> grab, std::optional<MapPlace> at)
{
    if (!m_bFinding || !grab) {
        m_bFinding = false;
        return {};
    }
    // Against the grab after the last drag, where its place is known: the map moved by about what
    // the drag should have moved it.
    if (!at && m_link && m_link.get() != m_goal.previous) {
        const std::int64_t ex = std::llround(-double(m_travelX) * m_gainX);
        const std::int64_t ey = std::llround(-double(m_travelY) * m_gainY);
        const OverlapResult r = FindOverlap(*m_link, *grab, ex, ey);
        if (r.verdict == OverlapVerdict::Verified || r.verdict == OverlapVerdict::Moved ||
            r.verdict == OverlapVerdict::NoMovement)
            at = MapPlace{m_linkAt.x + r.dx, m_linkAt.y + r.dy};
    }
    // Dragged toward the corner and nothing changed: the map stands at its top-left corner.
    if (!at && m_phase == Phase::Corner && m_last && m_bDragged && GrabsAgree(*m_last, *grab))
        at = MapPlace{0, 0};
    m_last = grab;

    if (at) {
        Learn(*at);
        m_link = std::move(grab);
        m_linkAt = *at;
        m_place = at;
        m_phase = Phase::Toward;
        if (*at == m_goal.target) {
            m_bFinding = false;
            FinderAction done;
            done.kind = FinderAction::Kind::Arrived;
            return done;
        }
        if (++m_nCorrections <= kMaxFinderCorrections)
            return Drag(double(m_goal.target.x - at->x), double(m_goal.target.y - at->y));
        // Drags that never bring it there (a map that glides on whatever the drag): start afresh
        // from the corner, where the links are measured anew.
        m_link.reset();
    }

    m_link.reset();
    m_place.reset();
    if (m_phase == Phase::Toward) {
        m_nBackDrags = 0;
        m_phase = m_goal.previous && m_nCornerVisits == 0 && m_nCorrections <= kMaxFinderCorrections ? Phase::Back
                                                                                                     : Phase::Corner;
        if (m_phase == Phase::Corner) {
            ++m_nCornerVisits;
            m_nCornerDrags = 0;
            m_nCorrections = 0;
        }
    }
    if (m_phase == Phase::Back) {
        if (m_nBackDrags++ < kMaxFinderBackDrags) {
            // Against the step: the map most likely went on the way the step moved it.
            FinderAction a;
            a.kind = FinderAction::Kind::Drag;
            const std::int64_t tx = LongestTravel(m_goal.regionWidth, m_goal.marginX);
            const std::int64_t ty = LongestTravel(m_goal.regionHeight, m_goal.marginY);
            switch (m_goal.direction) {
            case DragDirection::Right:
                a.travelX = tx;
                break;
            case DragDirection::Left:
                a.travelX = -tx;
                break;
            default:
                a.travelY = ty;
                break;
            }
            m_travelX = a.travelX;
            m_travelY = a.travelY;
            m_bDragged = true;
            ++m_nDrags;
            return a;
        }
        m_phase = Phase::Corner;
        ++m_nCornerVisits;
        m_nCornerDrags = 0;
        m_nCorrections = 0;
    }
    return ToCorner();
}

FinderAction CMapFinder::ToCorner()
{
    if (m_nCornerVisits > kMaxFinderCornerVisits || ++m_nCornerDrags > kMaxCornerDrags) {
        m_bFinding = false;
        return {};
    }
    FinderAction a;
    a.kind = FinderAction::Kind::Drag;
    a.travelX = LongestTravel(m_goal.regionWidth, m_goal.marginX);
    a.travelY = LongestTravel(m_goal.regionHeight, m_goal.marginY);
    m_travelX = a.travelX;
    m_travelY = a.travelY;
    m_bDragged = true;
    ++m_nDrags;
    return a;
}

FinderAction CMapFinder::Drag(double moveX, double moveY)
{
    // Each link must overlap the one before: a move of at most half the region once the map has
    // shown how it takes drags, a quarter before.
    const auto travel = [](double move, double gain, bool known, std::int64_t region, std::int64_t margin) {
        if (move == 0)
            return std::int64_t(0);
        // A short drag is slow enough that no map flings it: it moves the map as far as it goes.
        if (std::abs(move) <= 16)
            return std::int64_t(std::llround(-move));
        const double safe = double(region) / (known ? 2.0 : 4.0);
        const double m = std::clamp(move, -safe, safe);
        const std::int64_t longest = LongestTravel(region, margin);
        std::int64_t t = std::clamp<std::int64_t>(std::llround(-m / gain), -longest, longest);
        if (t == 0)
            t = move > 0 ? -1 : 1;
        return t;
    };
    FinderAction a;
    a.kind = FinderAction::Kind::Drag;
    a.travelX = travel(moveX, m_gainX, m_bGainKnownX, m_goal.regionWidth, m_goal.marginX);
    a.travelY = travel(moveY, m_gainY, m_bGainKnownY, m_goal.regionHeight, m_goal.marginY);
    m_travelX = a.travelX;
    m_travelY = a.travelY;
    m_bDragged = true;
    ++m_nDrags;
    return a;
}
