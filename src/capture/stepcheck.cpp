// Checking each step by its overlap with the tile before: waiting for the map to settle, then
// pasting the tile where the map really is. A drag the map program missed goes back to the walk's
// state before it, so the next drag makes it again; after a few misses the map is taken to end
// there. Featureless or disagreeing overlaps are pasted where the drag should have put them and
// flagged.
#include <algorithm>
#include <cstdlib>

#include "capture/geometry.h"
#include "capture/tilmakdoc.h"
#include "platform/hotkeyids.h"

namespace {

// Learns how far the map falls behind the pointer along the axis of a walk step that was checked:
// (offsetX, offsetY) is where the map stood against where the step should have put it. A
// shortfall of exactly the drag's first move is a map that picks itself up on that move: every
// drag, along either axis, gets it as lead at once. Any other shortfall is learned for its axis
// once two steps in a row show it, so that one slip is corrected once and not carried on.
void LearnDragLead(CaptureCheck& c, int direction, int offsetX, int offsetY)
{
    const bool horizontal = direction == CAPDIR_RIGHT || direction == CAPDIR_LEFT;
    if (!horizontal && direction != CAPDIR_DOWN)
        return;
    int& lead = horizontal ? c.leadX : c.leadY;
    int& last = horizontal ? c.lastShortX : c.lastShortY;
    if ((horizontal ? offsetY : offsetX) != 0) {
        last = 0; // astray across the drag: no lag along it
        return;
    }
    const int along = horizontal ? offsetX : offsetY;
    const int shortfall = direction == CAPDIR_LEFT ? along : -along;
    if (shortfall == 0 || std::abs(lead + shortfall) > kMaxDragLead) {
        last = 0;
        return;
    }
    if (shortfall == kDragPickup && lead == 0 && c.leadX == 0 && c.leadY == 0) {
        c.leadX = c.leadY = kDragPickup;
        c.lastShortX = c.lastShortY = 0;
        return;
    }
    if (shortfall == last) {
        lead += shortfall;
        last = 0;
        return;
    }
    last = shortfall;
}

} // namespace

std::uint64_t CTilmakDoc::Now() const
{
    return m_platform.pClock ? m_platform.pClock->NowMs() : m_check.countedTime;
}

int CTilmakDoc::GetPlannedTileCount() const
{
    const auto along = [](std::int64_t region, std::int64_t total) -> std::int64_t {
        const std::int64_t step = capture_geometry::StepLength(region);
        if (region <= 0 || total <= region || step <= 0)
            return 1;
        return 1 + (total - region + step - 1) / step;
    };
    const std::int64_t n = along(m_rcRegion.Width(), m_nMapWidth) * along(m_rcRegion.Height(), m_nMapHeight);
    return static_cast<int>(std::min<std::int64_t>(n, 1 << 30));
}

bool CTilmakDoc::IsAutoCapturing() const
{
    return m_nMode == CaptureMode::Capturing && m_nAutoState == AutoCaptureState::Running && !m_check.walkEnded;
}

CaptureProgress CTilmakDoc::GetProgress() const
{
    CaptureProgress p;
    p.automatic = IsAutoCapturing();
    const std::vector<TileRecord>& tiles = m_report.GetTiles();
    p.tiles = static_cast<int>(tiles.size());
    p.planned = std::max(GetPlannedTileCount(), p.tiles);
    const std::int64_t rh = m_rcRegion.Height(), step = capture_geometry::StepLength(rh);
    p.rows = rh > 0 && m_nMapHeight > rh && step > 0 ? static_cast<int>(1 + (m_nMapHeight - rh + step - 1) / step) : 1;
    if (p.tiles > 0) {
        // From where the tile stands, as a slip corrected by a few pixels leaves it near its row.
        const bool bottom = m_nPosY + rh >= m_nMapHeight;
        p.row = bottom ? p.rows : static_cast<int>(1 + (step > 0 ? (m_nPosY + step / 2) / step : 0));
        p.rows = std::max(p.rows, p.row);
        const TileRecord& last = tiles.back();
        p.hasLast = true;
        p.lastCheck = last.check;
        p.lastOffsetX = last.offsetX;
        p.lastOffsetY = last.offsetY;
        p.lastUnsettled = last.unsettled;
    }
    if (m_nAutoState == AutoCaptureState::Running) {
        const std::uint64_t now = Now();
        p.elapsedMs = now > m_autoStartMs ? now - m_autoStartMs : 0;
        // The first tile of an automatic capture is grabbed as it starts: the pace is that of the
        // tiles after it.
        const int paced = p.tiles - m_nAutoStartTiles - 1;
        if (paced > 0)
            p.remainingMs =
                static_cast<std::int64_t>(p.elapsedMs / static_cast<std::uint64_t>(paced)) * (p.planned - p.tiles);
    }
    return p;
}

void CTilmakDoc::ResetCheck()
{
    const std::uint64_t counted = m_check.countedTime;
    m_check = CaptureCheck();
    m_check.countedTime = counted;
    m_check.atPrevious = WalkState{m_nPosX, m_nPosY, m_nDirection, m_nPendingDir};
    m_report.Clear();
}

bool CTilmakDoc::Settle()
{
    CaptureCheck& c = m_check;
    // The time after the grab: a grab may wait for the screen to show the drag, and how long the
    // map took to answer must not come out shorter than it was.
    std::unique_ptr<CScreenBitmap> grab = GrabRegion();
    const std::uint64_t now = Now();
    const auto done = [&c] {
        c.settling = false;
        // A drag the map program missed shows nothing of how the map redraws: the next drag waits
        // the long first quiet again.
        c.learned = c.learned || c.sawChange;
        if (c.sawChange)
            c.longestAnswer = std::max(c.longestAnswer, c.changeSeenAt - c.dragTime);
        return true;
    };
    if (!grab) {
        c.latest.reset();
        return done(); // nothing to wait for: the refused grab is reported as it is
    }
    const auto changedSincePrevious = [&c](const CScreenBitmap& g) {
        return !c.previous || !GrabsAgree(*c.previous, g);
    };
    if (!c.settling || !c.latest) {
        c.settling = true;
        c.stillSince = now;
        c.stretchChanged = changedSincePrevious(*grab);
        c.sawChange = c.stretchChanged;
        c.changeSeenAt = now;
        c.haveResult = false;
        c.unsettled = false;
    } else if (!GrabsAgree(*c.latest, *grab)) {
        // The map changed after it had looked still: a pause between two redraws, which the quiet
        // must outlast from now on. The old picture before the map program began to redraw is no
        // such pause.
        if (c.stretchChanged)
            c.longestPause = std::max(c.longestPause, now - c.stillSince);
        c.stillSince = now;
        c.stretchChanged = changedSincePrevious(*grab);
        if (!c.sawChange)
            c.changeSeenAt = now;
        c.sawChange = c.sawChange || c.stretchChanged;
        c.haveResult = false;
    }
    c.latest = std::move(grab);

    if (now - c.dragTime >= kSettleCapMs) {
        c.unsettled = true;
        return done();
    }
    const std::uint64_t still = now - c.stillSince;
    const std::uint64_t quiet = c.learned ? std::max(kSettleQuietMs, c.longestPause * 3 / 2) : kSettleFirstQuietMs;
    if (still < quiet)
        return false;
    if (!c.previous)
        return done();
    if (!c.haveResult) {
        c.result = MeasureOverlap(*c.previous, *c.latest, c.expectX, c.expectY, GetMarginX(), GetMarginY());
        c.haveResult = true;
    }
    // Tiles that arrive one by one can look still between two: an overlap that does not agree yet
    // waits for a longer quiet.
    if (c.result.verdict == OverlapVerdict::Verified || c.result.verdict == OverlapVerdict::Moved)
        return done();
    // Still the tile before, and nothing new shown since the drag: the drag was missed, or it has
    // not shown yet. A loaded desktop may show a drag well over a second after it was made, and a
    // drag made again before then moves the map twice. So a drag is taken as missed only once the
    // map has had several times its slowest answer so far to show it (a long while before it has
    // answered any), and then without waiting for the long quiet.
    if (c.result.verdict == OverlapVerdict::NoMovement && !c.sawChange) {
        const std::uint64_t missedAfter =
            c.learned ? std::max(kMissedDragLeastMs, c.longestAnswer * kMissedDragAnswers) : kMissedDragFirstMs;
        return now - c.dragTime >= missedAfter;
    }
    return still >= std::max(kSettleLongQuietMs, quiet);
}

void CTilmakDoc::CheckAndPaste(std::unique_ptr<CScreenBitmap> grab)
{
    CaptureCheck& c = m_check;
    c.settling = false;
    const bool stepped = c.dragPending;
    TileRecord rec;
    rec.direction = stepped ? c.dragDirection : 0;
    rec.unsettled = c.unsettled;
    c.unsettled = false;

    if (!grab) {
        rec.check = SeamCheck::Failed;
    } else if (!stepped) {
        // The first tile, or the current one grabbed again.
        rec.check = c.previous ? SeamCheck::Verified : SeamCheck::First;
    } else if (!c.previous) {
        rec.check = SeamCheck::Unverified; // a drag the walk could not follow: nothing to compare with
    } else {
        const OverlapResult r =
            c.haveResult ? c.result
                         : MeasureOverlap(*c.previous, *grab, c.expectX, c.expectY, GetMarginX(), GetMarginY());
        c.haveResult = false;
        switch (r.verdict) {
        case OverlapVerdict::Verified:
            rec.check = SeamCheck::Verified;
            LearnDragLead(c, c.dragDirection, 0, 0);
            break;
        case OverlapVerdict::Moved:
            rec.check = SeamCheck::Corrected;
            rec.offsetX = static_cast<int>(r.dx - c.expectX);
            rec.offsetY = static_cast<int>(r.dy - c.expectY);
            m_nPosX += rec.offsetX;
            m_nPosY += rec.offsetY;
            c.offGrid = true;
            LearnDragLead(c, c.dragDirection, rec.offsetX, rec.offsetY);
            break;
        case OverlapVerdict::NoMovement: {
            // The map still shows the tile before: nothing to paste. Back to the walk as it was,
            // so that the next drag makes the same step again.
            const int dir = c.dragDirection;
            m_nPosX = c.atPrevious.posX;
            m_nPosY = c.atPrevious.posY;
            m_nDirection = c.atPrevious.direction;
            m_nPendingDir = c.atPrevious.pendingDir;
            c.dragPending = false;
            c.expectX = c.expectY = 0;
            ++c.redrags;
            // A drag pressed quicker than the safe pause may have been missed for its haste alone:
            // it says nothing yet about where the map ends.
            const bool hasty = c.pressPause < kSafePressPause;
            c.pressPause = std::min(c.pressPause * 2, kLongestPressPause);
            // The same step missed twice: a map that may move only for a drag of several moves.
            // One missed drag now and then is no sign of it.
            if (c.redrags >= 2)
                c.pickup = true;
            c.movePause = true;
            m_report.AddRedrag();
            if (c.missedDirection != dir)
                c.missedDrags = 0;
            c.missedDirection = dir;
            if (!hasty && ++c.missedDrags >= kMaxDragTries) {
                // However often it is dragged, the map does not move that way: it ends here.
                c.missedDrags = 0;
                const std::int64_t rw = m_rcRegion.Width(), rh = m_rcRegion.Height();
                if (dir == CAPDIR_RIGHT || dir == CAPDIR_LEFT) {
                    c.rowEnd = true;
                    if (dir == CAPDIR_RIGHT && m_nPosX + rw < m_nMapWidth) {
                        c.knownRight = static_cast<int>(m_nPosX + rw);
                        m_report.SetMapEnd(c.knownRight, -1);
                    }
                } else if (dir == CAPDIR_DOWN) {
                    c.mapEnd = true;
                    if (m_nPosY + rh < m_nMapHeight) {
                        c.knownBottom = static_cast<int>(m_nPosY + rh);
                        m_report.SetMapEnd(-1, c.knownBottom);
                    }
                }
            }
            return;
        }
        case OverlapVerdict::NoMatch:
        case OverlapVerdict::NoOverlap:
        case OverlapVerdict::Ambiguous:
            rec.check = SeamCheck::Unverified;
            break;
        }
    }

    // In an automatic capture the next drag and the wait for the map come next: the tile goes in
    // meanwhile.
    std::shared_ptr<const CScreenBitmap> tile = std::move(grab);
    const bool background = m_nAutoState == AutoCaptureState::Running;
    if (background)
        PasteTileInBackground(tile);
    else
        PasteTile(tile.get());
    if (stepped && c.dragDirection == CAPDIR_DOWN)
        c.rowEnd = false;
    rec.x = m_nPosX;
    rec.y = m_nPosY;
    rec.width = m_rcRegion.Width();
    rec.height = m_rcRegion.Height();
    rec.redrags = c.redrags;
    // A grab of the same tile again is no new tile.
    const bool again = !stepped && tile && c.previous;
    if (!again)
        m_report.Add(rec);
    if (!background)
        FinishPaste(); // a tile that could not be pasted is marked now
    Notify(CaptureEvent::Tile);
    c.redrags = 0;
    c.missedDrags = 0;
    c.dragPending = false;
    c.expectX = c.expectY = 0;
    c.previous = std::move(tile);
    c.atPrevious = WalkState{m_nPosX, m_nPosY, m_nDirection, m_nPendingDir};
}
