#include "capture/settledetector.h"

#include <algorithm>
#include <utility>

void CSettleDetector::Reset()
{
    m_bSettling = false;
    m_latest.reset();
    m_dragTime = m_stillSince = m_changeSeenAt = 0;
    m_bStretchChanged = m_bSawChange = false;
    m_longestAnswer = m_longestPause = 0;
    m_bLearned = false;
    m_bHaveResult = false;
    m_result = OverlapResult();
    m_bUnsettled = false;
}

void CSettleDetector::OnDrag()
{
    m_dragTime = m_clock.NowMs();
    m_bSettling = false;
    m_bHaveResult = false;
    // Nothing seen of this drag yet: a wait that ends before the first grab (a refused one) must
    // not take the last drag's answer for this one's.
    m_bSawChange = false;
    m_changeSeenAt = m_dragTime;
}

SettleOutcome CSettleDetector::Finish()
{
    m_bSettling = false;
    SettleOutcome outcome;
    if (std::exchange(m_bHaveResult, false))
        outcome.measured = m_result;
    outcome.unsettled = std::exchange(m_bUnsettled, false);
    return outcome;
}

bool CSettleDetector::Done()
{
    m_bSettling = false;
    // A drag the map program missed shows nothing of how the map redraws: the next drag waits the
    // long first quiet again.
    m_bLearned = m_bLearned || m_bSawChange;
    if (m_bSawChange)
        m_longestAnswer = std::max(m_longestAnswer, m_changeSeenAt - m_dragTime);
    return true;
}

bool CSettleDetector::Offer(std::unique_ptr<CScreenBitmap> grab, const StepExpectation& expect, std::int64_t reachX,
                            std::int64_t reachY)
{
    // The time after the grab: a grab may wait for the screen to show the drag, and how long the
    // map took to answer must not come out shorter than it was.
    const std::uint64_t now = m_clock.NowMs();
    if (!grab) {
        m_latest.reset();
        return Done(); // nothing to wait for: the refused grab is reported as it is
    }
    const auto changedSincePrevious = [&expect](const CScreenBitmap& g) {
        return !expect.previous || !GrabsAgree(*expect.previous, g);
    };
    if (!m_bSettling || !m_latest) {
        m_bSettling = true;
        m_stillSince = now;
        m_bStretchChanged = changedSincePrevious(*grab);
        m_bSawChange = m_bStretchChanged;
        m_changeSeenAt = now;
        m_bHaveResult = false;
        m_bUnsettled = false;
    } else if (!GrabsAgree(*m_latest, *grab)) {
        // The map changed after it had looked still: a pause between two redraws, which the quiet
        // must outlast from now on. The old picture before the map program began to redraw is no
        // such pause.
        if (m_bStretchChanged)
            m_longestPause = std::max(m_longestPause, now - m_stillSince);
        m_stillSince = now;
        m_bStretchChanged = changedSincePrevious(*grab);
        if (!m_bSawChange)
            m_changeSeenAt = now;
        m_bSawChange = m_bSawChange || m_bStretchChanged;
        m_bHaveResult = false;
    }
    m_latest = std::move(grab);

    if (now - m_dragTime >= kSettleCapMs) {
        m_bUnsettled = true;
        return Done();
    }
    const std::uint64_t still = now - m_stillSince;
    const std::uint64_t quiet = m_bLearned ? std::max(kSettleQuietMs, m_longestPause * 3 / 2) : kSettleFirstQuietMs;
    if (still < quiet)
        return false;
    if (!expect.previous)
        return Done();
    if (!m_bHaveResult) {
        m_result = MeasureOverlap(*expect.previous, *m_latest, expect.expectX, expect.expectY, reachX, reachY);
        m_bHaveResult = true;
    }
    // Tiles that arrive one by one can look still between two: an overlap that does not agree yet
    // waits for a longer quiet.
    if (m_result.verdict == OverlapVerdict::Verified || m_result.verdict == OverlapVerdict::Moved)
        return Done();
    // Still the tile before, and nothing new shown since the drag: the drag was missed, or it has
    // not shown yet. A loaded desktop may show a drag well over a second after it was made, and a
    // drag made again before then moves the map twice. So a drag is taken as missed only once the
    // map has had several times its slowest answer so far to show it (a long while before it has
    // answered any), and then without waiting for the long quiet.
    if (m_result.verdict == OverlapVerdict::NoMovement && !m_bSawChange) {
        const std::uint64_t missedAfter =
            m_bLearned ? std::max(kMissedDragLeastMs, m_longestAnswer * kMissedDragAnswers) : kMissedDragFirstMs;
        return now - m_dragTime >= missedAfter;
    }
    return still >= std::max(kSettleLongQuietMs, quiet);
}
