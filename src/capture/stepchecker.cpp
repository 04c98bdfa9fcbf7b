#include "capture/stepchecker.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "capture/dragplan.h"

void CStepChecker::Reset(const WalkState& at)
{
    *this = CStepChecker();
    m_atPrevious = at;
}

void CStepChecker::OnDrag(DragDirection direction, std::int64_t dx, std::int64_t dy)
{
    m_bDragPending = true;
    m_bCorrecting = false;
    m_dragDirection = direction;
    if (IsWalkStep(direction)) {
        m_nExpectX += dx;
        m_nExpectY += dy;
    } else {
        m_previous.reset();
    }
}

StepVerdict CStepChecker::Check(const CScreenBitmap* grab, const std::optional<OverlapResult>& measured,
                                std::int64_t reachX, std::int64_t reachY)
{
    StepVerdict v;
    const bool stepped = m_bDragPending;
    v.direction = stepped ? m_dragDirection : DragDirection::None;
    if (!grab) {
        v.check = SeamCheck::Failed;
    } else if (!stepped) {
        // The first tile, or the current one grabbed again.
        v.check = m_previous ? SeamCheck::Verified : SeamCheck::First;
    } else if (!m_previous) {
        v.check = SeamCheck::Unverified; // a drag the walk could not follow: nothing to compare with
    } else {
        const OverlapResult r =
            measured ? *measured : MeasureOverlap(*m_previous, *grab, m_nExpectX, m_nExpectY, reachX, reachY);
        switch (r.verdict) {
        case OverlapVerdict::Verified:
            v.check = SeamCheck::Verified;
            LearnDragLead(m_dragDirection, 0, 0);
            break;
        case OverlapVerdict::Moved:
            if (m_bCorrecting && (std::abs(r.dx - m_nExpectX) > reachX || std::abs(r.dy - m_nExpectY) > reachY)) {
                // Brought back only part of the way: the finder goes on from there. Taken as a
                // tile, it would have the walk take again the tiles the map was brought back over.
                v.check = SeamCheck::Unverified;
                v.found = true;
                v.foundX = r.dx;
                v.foundY = r.dy;
                break;
            }
            LearnGlide(m_dragDirection, r);
            v.check = SeamCheck::Corrected;
            v.offsetX = static_cast<int>(r.dx - m_nExpectX);
            v.offsetY = static_cast<int>(r.dy - m_nExpectY);
            LearnDragLead(m_dragDirection, v.offsetX, v.offsetY);
            break;
        case OverlapVerdict::NoMovement:
            if (m_bCorrecting) {
                // Brought back as far as the last tile: found, not missed.
                v.check = SeamCheck::Unverified;
                v.found = true;
                v.foundX = r.dx;
                v.foundY = r.dy;
                break;
            }
            MissedDrag(v);
            return v;
        case OverlapVerdict::NoMatch:
            LearnGlide(m_dragDirection, r);
            if (SearchWhole(*grab, reachX, reachY, v))
                return v;
            break;
        case OverlapVerdict::NoOverlap:
            LearnGlide(m_dragDirection, r);
            v.check = SeamCheck::Unverified;
            break;
        case OverlapVerdict::Ambiguous:
            v.check = SeamCheck::Unverified;
            break;
        }
    }
    v.again = !stepped && grab && m_previous;
    v.redrags = m_nRedrags;
    return v;
}

// Not near the planned place: wherever the map went (a glide after the drag, a map that jumped),
// the whole overlap with the last tile tells. A shift found so is taken where the map stands when
// the walk can go on from there without a hole between rows: across the drag within a margin, as
// a near search would have taken it, along a row anywhere the map moved the planned way (the row
// goes on from there), down at most a margin beyond the step. Anything else is left to bringing
// the map back.
bool CStepChecker::SearchWhole(const CScreenBitmap& grab, std::int64_t reachX, std::int64_t reachY, StepVerdict& v)
{
    v.check = SeamCheck::Unverified;
    const OverlapResult r = FindOverlap(*m_previous, grab, m_nExpectX, m_nExpectY);
    if (r.verdict == OverlapVerdict::NoOverlap) {
        v.lost = true;
        return false;
    }
    if (r.verdict == OverlapVerdict::NoMovement && !m_bCorrecting) {
        MissedDrag(v);
        return true;
    }
    if (r.verdict != OverlapVerdict::Verified && r.verdict != OverlapVerdict::Moved &&
        r.verdict != OverlapVerdict::NoMovement)
        return false; // featureless: nothing to go by, pasted where planned and said so
    const std::int64_t offX = r.dx - m_nExpectX, offY = r.dy - m_nExpectY;
    const bool horizontal = m_dragDirection == DragDirection::Right || m_dragDirection == DragDirection::Left;
    bool takeable = false;
    if (m_bCorrecting) {
        takeable = false; // brought back: only the planned place, as the near search takes it
    } else if (horizontal) {
        const bool planned = (m_nExpectX > 0 && r.dx > 0) || (m_nExpectX < 0 && r.dx < 0);
        // Beyond a margin past the plan the tile would leave a hole next to the last one, unless
        // that one went in whole (its far margin kept).
        const std::int64_t overshoot = m_nExpectX < 0 ? -offX : offX;
        takeable = planned && std::abs(offY) <= reachY && (m_bPreviousWhole || overshoot <= reachX);
    } else if (m_dragDirection == DragDirection::Down) {
        takeable = r.dy > 0 && offY <= reachY && std::abs(offX) <= reachX;
    }
    if (takeable) {
        v.check = SeamCheck::Corrected;
        v.offsetX = static_cast<int>(offX);
        v.offsetY = static_cast<int>(offY);
        return false;
    }
    v.found = true;
    v.foundX = r.dx;
    v.foundY = r.dy;
    return false;
}

void CStepChecker::MissedDrag(StepVerdict& v)
{
    const DragDirection dir = m_dragDirection;
    v.missed = true;
    v.back = m_atPrevious;
    m_bDragPending = false;
    m_nExpectX = m_nExpectY = 0;
    v.redrags = ++m_nRedrags;
    // A drag pressed quicker than the safe pause may have been missed for its haste alone: it says
    // nothing yet about where the map ends.
    const bool hasty = m_style.pressPause < kSafePressPause;
    m_style.pressPause = std::min(m_style.pressPause * 2, kLongestPressPause);
    // The same step missed twice: a map that may move only for a drag of several moves. One
    // missed drag now and then is no sign of it.
    if (m_nRedrags >= 2)
        m_style.pickup = true;
    m_style.movePause = true;
    if (m_missedDirection != dir)
        m_nMissedDrags = 0;
    m_missedDirection = dir;
    if (!hasty && ++m_nMissedDrags >= kMaxDragTries) {
        // However often it is dragged, the map does not move that way: it ends here.
        m_nMissedDrags = 0;
        v.mapEnds = true;
    }
}

void CStepChecker::Accept(std::shared_ptr<const CScreenBitmap> tile, const WalkState& at, bool whole)
{
    m_bPreviousWhole = whole;
    m_nRedrags = 0;
    m_nMissedDrags = 0;
    m_bDragPending = false;
    m_bCorrecting = false;
    m_nExpectX = m_nExpectY = 0;
    m_previous = std::move(tile);
    m_atPrevious = at;
}

// (offsetX, offsetY) is where the map stood against where the step should have put it. A
// shortfall of exactly the drag's first move is a map that picks itself up on that move: every
// drag, along either axis, gets it as lead at once. Any other shortfall is learned for its axis
// once two steps in a row show it, so that one slip is corrected once and not carried on.
void CStepChecker::LearnDragLead(DragDirection direction, int offsetX, int offsetY)
{
    const bool horizontal = direction == DragDirection::Right || direction == DragDirection::Left;
    if (!horizontal && direction != DragDirection::Down)
        return;
    int& lead = horizontal ? m_style.leadX : m_style.leadY;
    int& last = horizontal ? m_nLastShortX : m_nLastShortY;
    if ((horizontal ? offsetY : offsetX) != 0) {
        last = 0; // astray across the drag: no lag along it
        return;
    }
    const int along = horizontal ? offsetX : offsetY;
    const int shortfall = direction == DragDirection::Left ? along : -along;
    if (shortfall == 0 || std::abs(lead + shortfall) > kMaxDragLead) {
        last = 0;
        return;
    }
    if (shortfall == kDragPickup && lead == 0 && m_style.leadX == 0 && m_style.leadY == 0) {
        m_style.leadX = m_style.leadY = kDragPickup;
        m_nLastShortX = m_nLastShortY = 0;
        return;
    }
    if (shortfall == last) {
        lead += shortfall;
        last = 0;
        return;
    }
    last = shortfall;
}

// A map that glides after a quick drag goes on the way the pointer went: it stands further along
// the drag than planned, or beyond the search around the planned place altogether. A map that lags
// falls short instead, and one whose lag was learned as a lead it no longer needs overshoots by
// that lead at most.
void CStepChecker::LearnGlide(DragDirection direction, const OverlapResult& r)
{
    if (m_nExpectX == 0 && m_nExpectY == 0)
        return; // no drag to have glided after
    if (r.verdict == OverlapVerdict::NoMatch || r.verdict == OverlapVerdict::NoOverlap) {
        m_style.holdRelease = true;
        return;
    }
    const bool horizontal = direction == DragDirection::Right || direction == DragDirection::Left;
    if (!horizontal && direction != DragDirection::Down && direction != DragDirection::Up)
        return;
    const std::int64_t expect = horizontal ? m_nExpectX : m_nExpectY;
    const std::int64_t moved = horizontal ? r.dx : r.dy;
    if (expect == 0)
        return; // steps by hand that came back along this axis: no way to go further along
    const std::int64_t further = expect > 0 ? moved - expect : expect - moved;
    const int lead = horizontal ? m_style.leadX : m_style.leadY;
    if (further > std::int64_t(lead) + kGlideLeast)
        m_style.holdRelease = true;
}
