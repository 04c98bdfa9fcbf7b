#include "capture/overlapcheck.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "capture/overlappixels.h"
#include "capture/overlapsearch.h"

namespace {

using namespace overlap;

// A shift's neighbour rivals it when it disagrees in fewer than twice its pixels plus this many:
// a featureless band gives 0 against 0, a real match 0 against hundreds.
constexpr std::int64_t kDistinctPixels = 16;

// Exact agreement is what an exact viewer shows and what tells a smooth gradient's shifts apart;
// within the tolerance is for a map program that redraws with noise, tried only where exact
// agreement finds nothing.
enum class Agreement { Exact, Tolerant };

inline bool WithinTolerance(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > kOverlapChannelTolerance || d < -kOverlapChannelTolerance)
            return false;
    }
    return true;
}

// Overlap pixels that disagree at shift s; counting stops once it passes `limit`.
std::int64_t Disagreeing(const Grab& before, const Grab& after, Shift s, Agreement how, std::int64_t limit)
{
    const Area a = OverlapArea(after.w, after.h, s);
    const std::int64_t n = a.Width();
    std::int64_t count = 0;
    for (std::int64_t v = a.v0; v < a.v1; ++v) {
        const std::uint32_t* pa = after.Row(v) + a.u0;
        const std::uint32_t* pb = before.Row(v + s.dy) + a.u0 + s.dx;
        // Rows that agree exactly are the normal case: one flat pass the compiler vectorises.
        std::uint32_t any = 0;
        for (std::int64_t i = 0; i < n; ++i)
            any |= pa[i] ^ pb[i];
        if ((any & kColourMask) == 0)
            continue;
        if (how == Agreement::Exact) {
            for (std::int64_t i = 0; i < n; ++i)
                count += ((pa[i] ^ pb[i]) & kColourMask) != 0;
        } else {
            for (std::int64_t i = 0; i < n; ++i)
                count += !WithinTolerance(pa[i], pb[i]);
        }
        if (count > limit)
            return count;
    }
    return count;
}

enum class Outcome { Found, Ambiguous, None };

struct Decision {
    Outcome outcome = Outcome::None;
    Shift s;
    std::int64_t disagreeing = 0;
};

// How the grabs agree at the shifts a measurement looks at, each worked out once: a shift is
// looked at by the check of the expected one and again by the search, and the searches of a
// featureless overlap look at the same few shifts in full.
class Judge {
public:
    Judge(const Grab& before, const Grab& after) : m_before(before), m_after(after) {}

    struct Look {
        bool agrees = false;
        bool unique = false;    // and its four neighbours clearly disagree more
        std::int64_t score = 0; // pixels that disagree, when it agrees
    };

    const Look& At(Shift s, Agreement how)
    {
        for (const Entry& e : m_seen)
            if (e.s == s && e.how == how)
                return e.look;
        Entry e{s, how, {}};
        const std::int64_t allowed = Allowed(OverlapArea(m_after.w, m_after.h, s));
        const std::int64_t score = Disagreeing(m_before, m_after, s, how, allowed);
        if (score <= allowed)
            e.look = Look{true, Unique(s, score, how), score};
        m_seen.push_back(e);
        return m_seen.back().look;
    }

    // The expected shift, when the grabs agree there and nowhere close by: the common case,
    // settled at the cost of a few passes.
    bool Verified(Shift expected, std::int64_t& score)
    {
        for (const Agreement how : {Agreement::Exact, Agreement::Tolerant}) {
            const Look& look = At(expected, how);
            if (look.agrees) {
                score = look.score;
                return look.unique;
            }
        }
        return false;
    }

    // Which of the candidates the grabs agree at: found when exactly one agrees uniquely,
    // ambiguous when several do, or when only shifts whose neighbours agree as well (featureless)
    // do. Within the tolerance only where no candidate agrees exactly, as exactly is what tells a
    // smooth gradient's shifts apart.
    Decision Decide(const std::vector<Shift>& candidates)
    {
        bool agreedSomewhere = false;
        std::vector<Shift> exact;
        for (const Agreement how : {Agreement::Exact, Agreement::Tolerant}) {
            std::vector<Decision> unique;
            for (const Shift s : candidates) {
                // A shift that agrees exactly and is not unique is no more unique within the
                // tolerance, where its neighbours agree at least as well.
                if (how == Agreement::Tolerant && std::find(exact.begin(), exact.end(), s) != exact.end())
                    continue;
                const Look& look = At(s, how);
                if (!look.agrees)
                    continue;
                agreedSomewhere = true;
                if (how == Agreement::Exact)
                    exact.push_back(s);
                if (look.unique)
                    unique.push_back(Decision{Outcome::Found, s, look.score});
            }
            if (unique.size() == 1)
                return unique.front();
            if (unique.size() > 1)
                return Decision{Outcome::Ambiguous, {}, 0};
        }
        return Decision{agreedSomewhere ? Outcome::Ambiguous : Outcome::None, {}, 0};
    }

private:
    // Whether s, where the grabs disagree in `score` pixels, is the only shift around that agrees:
    // its four neighbours must disagree clearly more. On a map with any detail only they can come
    // close.
    bool Unique(Shift s, std::int64_t score, Agreement how) const
    {
        const std::int64_t limit = 2 * score + kDistinctPixels - 1;
        for (const Shift d : {Shift{1, 0}, Shift{-1, 0}, Shift{0, 1}, Shift{0, -1}}) {
            const Shift n{s.dx + d.dx, s.dy + d.dy};
            if (std::abs(n.dx) >= m_after.w || std::abs(n.dy) >= m_after.h)
                continue;
            if (Disagreeing(m_before, m_after, n, how, limit) <= limit)
                return false;
        }
        return true;
    }

    struct Entry {
        Shift s;
        Agreement how;
        Look look;
    };
    const Grab& m_before;
    const Grab& m_after;
    std::vector<Entry> m_seen;
};

OverlapResult Result(OverlapVerdict verdict, Shift s, std::int64_t disagreeing)
{
    OverlapResult r;
    r.verdict = verdict;
    r.dx = s.dx;
    r.dy = s.dy;
    r.disagreeing = disagreeing;
    return r;
}

// Verified, Moved or NoMovement for a shift found, as against the one expected.
OverlapResult Found(const Decision& d, Shift expected)
{
    OverlapVerdict verdict = OverlapVerdict::Moved;
    if (d.s == expected)
        verdict = OverlapVerdict::Verified;
    else if (d.s == Shift{0, 0})
        verdict = OverlapVerdict::NoMovement;
    return Result(verdict, d.s, d.disagreeing);
}

bool Comparable(const Grab& before, const Grab& after)
{
    return before.w == after.w && before.h == after.h && after.w > 0 && after.h > 0;
}

bool OneColour(const Grab& g)
{
    const std::uint32_t first = g.Row(0)[0];
    for (std::int64_t y = 0; y < g.h; ++y) {
        const std::uint32_t* row = g.Row(y);
        std::uint32_t any = 0;
        for (std::int64_t x = 0; x < g.w; ++x)
            any |= row[x] ^ first;
        if ((any & kColourMask) != 0)
            return false;
    }
    return true;
}

// Candidates exactly voted for are enough for a map shown exactly; the reduced copies are searched
// only when those settle nothing.
constexpr std::size_t kVotedCandidates = 8;

// The shift within the window: as expected or none at all, the shifts a drag most likely made,
// when the grabs agree there and nowhere close by (as the expected one is checked alone); else
// where runs of pixels agree exactly, or else where the reduced copies agree best.
Decision SearchFor(Judge& judge, const Grab& before, const Grab& after, const Window& win, Shift expected)
{
    std::vector<Shift> candidates;
    const auto add = [&](Shift s) {
        if (s.dx >= win.xlo && s.dx <= win.xhi && s.dy >= win.ylo && s.dy <= win.yhi &&
            std::find(candidates.begin(), candidates.end(), s) == candidates.end())
            candidates.push_back(s);
    };
    add(expected);
    add(Shift{0, 0});
    Decision d = judge.Decide(candidates);
    if (d.outcome == Outcome::Found)
        return d;
    for (const Shift s : ExactVoteShifts(before, after, win, kVotedCandidates))
        add(s);
    d = judge.Decide(candidates);
    // A grab of one colour can only agree everywhere alike: nothing more to look for.
    if (d.outcome == Outcome::Found || OneColour(after))
        return d;
    for (const Shift s : CandidateShifts(before, after, win))
        add(s);
    return judge.Decide(candidates);
}

// The search, or, where memory for its working copies is short, no check at all: the capture goes
// on with the seam unchecked rather than losing the tile or the program.
Decision Search(Judge& judge, const Grab& before, const Grab& after, const Window& win, Shift expected)
{
    try {
        return SearchFor(judge, before, after, win, expected);
    } catch (const std::bad_alloc&) {
        return Decision{Outcome::Ambiguous, {}, 0};
    }
}

// The verdict on a search's decision; `none` where nothing agrees.
OverlapResult Verdict(const Decision& d, Shift expected, OverlapVerdict none)
{
    switch (d.outcome) {
    case Outcome::Found:
        return Found(d, expected);
    case Outcome::Ambiguous:
        return Result(OverlapVerdict::Ambiguous, expected, 0);
    case Outcome::None:
        break;
    }
    return Result(none, expected, 0);
}

struct Range {
    std::int64_t lo, hi; // inclusive
};

// From no movement to one reach past the expected shift; both ways round an axis not moved along.
Range SearchRange(std::int64_t expect, std::int64_t reach, std::int64_t size)
{
    Range r = expect > 0 ? Range{0, expect + reach} : expect < 0 ? Range{expect - reach, 0} : Range{-reach, reach};
    // At least one pixel must remain shared.
    r.lo = std::max(r.lo, -(size - 1));
    r.hi = std::min(r.hi, size - 1);
    return r;
}

} // namespace

bool GrabsAgree(const CScreenBitmap& a, const CScreenBitmap& b)
{
    const Grab ga = View(a), gb = View(b);
    if (!Comparable(ga, gb))
        return false;
    const std::int64_t allowed = Allowed(OverlapArea(gb.w, gb.h, {}));
    return Disagreeing(ga, gb, {}, Agreement::Tolerant, allowed) <= allowed;
}

OverlapResult MeasureOverlap(const CScreenBitmap& beforeBitmap, const CScreenBitmap& afterBitmap, std::int64_t expectX,
                             std::int64_t expectY, std::int64_t reachX, std::int64_t reachY)
{
    const Grab before = View(beforeBitmap), after = View(afterBitmap);
    const Shift expected{expectX, expectY};
    if (!Comparable(before, after) || std::abs(expectX) >= after.w || std::abs(expectY) >= after.h)
        return Result(OverlapVerdict::NoMatch, expected, 0);
    Judge judge(before, after);
    std::int64_t score = 0;
    if (judge.Verified(expected, score))
        return Result(OverlapVerdict::Verified, expected, score);

    const Range rx = SearchRange(expectX, std::max<std::int64_t>(0, reachX), after.w);
    const Range ry = SearchRange(expectY, std::max<std::int64_t>(0, reachY), after.h);
    return Verdict(Search(judge, before, after, Window{rx.lo, rx.hi, ry.lo, ry.hi}, expected), expected,
                   OverlapVerdict::NoMatch);
}

std::int64_t LeastFoundOverlap(std::int64_t width, std::int64_t height)
{
    return LeastSearchedOverlap(width, height);
}

OverlapResult FindOverlap(const CScreenBitmap& beforeBitmap, const CScreenBitmap& afterBitmap, std::int64_t expectX,
                          std::int64_t expectY)
{
    const Grab before = View(beforeBitmap), after = View(afterBitmap);
    const Shift expected{expectX, expectY};
    if (!Comparable(before, after))
        return Result(OverlapVerdict::NoMatch, expected, 0);
    Judge judge(before, after);
    std::int64_t score = 0;
    if (std::abs(expectX) < after.w && std::abs(expectY) < after.h && judge.Verified(expected, score))
        return Result(OverlapVerdict::Verified, expected, score);

    const std::int64_t least = LeastFoundOverlap(after.w, after.h);
    const Window all{-(after.w - least), after.w - least, -(after.h - least), after.h - least};
    return Verdict(Search(judge, before, after, all, expected), expected, OverlapVerdict::NoOverlap);
}

const char* OverlapVerdictName(OverlapVerdict verdict)
{
    switch (verdict) {
    case OverlapVerdict::Verified:
        return "verified";
    case OverlapVerdict::Moved:
        return "moved";
    case OverlapVerdict::NoMovement:
        return "no movement";
    case OverlapVerdict::NoMatch:
        return "no match";
    case OverlapVerdict::Ambiguous:
        return "ambiguous";
    case OverlapVerdict::NoOverlap:
        return "no overlap";
    }
    return "?";
}
