// Where two grabs may agree: the shifts worth confirming, so that a window of millions of shifts
// costs a few milliseconds. Only proposals: the overlap check confirms them on the full pixels,
// exactly, and decides whether they are unique (overlapcheck.cpp).
//
// Two ways. Exact votes (overlapvotes.cpp) find the shift of a picture shown exactly, however
// little of it the grabs share. Reduced copies, searched coarse to fine (overlapsearch.cpp), find
// it where the map program redraws with noise, given a broader overlap. The coarsest copy is searched at every shift of
// the window that leaves at least two of its pixels shared along each axis; each candidate is then refined level by
// level to the full resolution. Shifts are ranked by how well the copies agree for the detail they share, so that a
// smooth gradient ranks as well as a detailed map and a featureless stretch (open sea) cannot
// crowd out the shift where the detail lines up; the best featureless shifts are proposed as well,
// so that the check can tell a featureless overlap from none.
#pragma once

#include <cstdint>
#include <vector>

#include "capture/overlappixels.h"

namespace overlap {

// Shifts dx in [xlo, xhi], dy in [ylo, yhi], in pixels of the grabs.
struct Window {
    std::int64_t xlo, xhi, ylo, yhi;
};

// The reduction of the coarsest copy for grabs of this size: a power of two.
std::int64_t CoarseFactor(std::int64_t w, std::int64_t h);

// The narrowest overlap, along either axis, that the search can find for grabs of this size (two
// pixels of the coarsest copy).
inline std::int64_t LeastSearchedOverlap(std::int64_t w, std::int64_t h)
{
    return 2 * CoarseFactor(w, h);
}

// The shifts of `window` that most runs of pixels of `after` vote for by being found, exactly, in
// `before` at them; up to `keep`, most votes first. Runs of one colour do not vote.
std::vector<Shift> ExactVoteShifts(const Grab& before, const Grab& after, const Window& window, std::size_t keep);

// The shifts of `window` (already limited to what the grabs' size allows) where `before` and
// `after` may agree, best first, without repeats. Grabs of the same size.
std::vector<Shift> CandidateShifts(const Grab& before, const Grab& after, const Window& window);

} // namespace overlap
