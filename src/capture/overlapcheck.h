// Measuring how far the map really moved between two raw grabs of the capture region, from the
// pixels the two grabs share. The capture uses it to check each drag, to correct a drag the map
// program did not follow exactly, and to notice a drag it missed altogether; the measuring modes
// use it to learn what a drag really added to the total.
//
// A shift (dx, dy) means that grab `after` shows at (u, v) what grab `before` showed at
// (u + dx, v + dy): dragging the map to the left by 640 pixels to see more of its right side is a
// shift of (640, 0). Both grabs are 32-bit (blue, green, red, unused) and of the same size; the
// unused byte is ignored.
//
// Two grabs agree at a shift when the pixels they share are equal, colour byte for colour byte, but
// for at most one in kOverlapDisagreeingShare (a blinking caret, a small animated mark). For a map
// program that redraws with a little noise, and only where no shift agrees so, pixels agree when
// no colour channel differs by more than kOverlapChannelTolerance. A shift is measured only when
// its agreement is unique: at a shift one pixel away along either axis the grabs must disagree
// clearly more. So a smooth gradient, whose neighbouring pixels differ by a level, is measured
// exactly, while an overlap of one colour, or of lines along the shift, is not measured at all.
// A search that finds no memory for its working copies measures nothing either (Ambiguous).
#pragma once

#include <cstdint>

class CScreenBitmap;

// Per-channel difference two pixels may have and still agree: smaller than any two colours a map
// draws apart, larger than the rounding noise of a program that redraws or rescales its tiles.
inline constexpr int kOverlapChannelTolerance = 6;
// One overlap pixel in this many may disagree (a blinking caret, a small animated mark).
inline constexpr std::int64_t kOverlapDisagreeingShare = 256;

enum class OverlapVerdict {
    Verified,   // the grabs agree at the expected shift and nowhere as well close by
    Moved,      // they agree at another shift only: the map moved by that much instead
    NoMovement, // they agree with no shift at all while one was expected: the drag was lost
    NoMatch,    // they agree nowhere in the searched window
    Ambiguous,  // featureless pixels: several shifts agree equally well, the drag cannot be checked
    NoOverlap,  // FindOverlap only: no shift smaller than the grabs agrees; the map moved a whole grab
                // or more (or shows something else wherever it could overlap: the two look alike)
};

struct OverlapResult {
    OverlapVerdict verdict = OverlapVerdict::NoMatch;
    // The measured shift for Verified, Moved and NoMovement; the expected one otherwise.
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    // Overlap pixels that disagree at the measured shift.
    std::int64_t disagreeing = 0;
};

// Measures the shift from `before` to `after`. The expected shift is tried first; when the grabs
// do not agree there, every shift from no movement to one reach beyond the expected one along each
// axis is searched (reachX, reachY: how far a drag may go astray, normally a margin; along an axis
// with no expected movement the search covers -reach .. reach). Grabs of different sizes, or of
// no pixels, give NoMatch.
OverlapResult MeasureOverlap(const CScreenBitmap& before, const CScreenBitmap& after, std::int64_t expectX,
                             std::int64_t expectY, std::int64_t reachX, std::int64_t reachY);

// Measures the shift from `before` to `after` wherever it is: the expected shift first, then every
// shift smaller than the grabs along each axis, as long as it leaves at least
// LeastFoundOverlap(width, height) pixels shared along either axis (a thinner overlap tells too
// little). For a map that went on moving after a drag, or anywhere at all. The verdicts are those
// of MeasureOverlap, with NoOverlap where MeasureOverlap says NoMatch; grabs of different sizes,
// or of no pixels, give NoMatch.
OverlapResult FindOverlap(const CScreenBitmap& before, const CScreenBitmap& after, std::int64_t expectX,
                          std::int64_t expectY);

// The narrowest overlap FindOverlap finds for grabs of this size: 1/16 to 1/32 of the shorter side,
// 64 pixels for a grab of 1920 x 1080.
std::int64_t LeastFoundOverlap(std::int64_t width, std::int64_t height);

// True when the two grabs agree with no shift (same size, the tolerance above): the map stands still.
bool GrabsAgree(const CScreenBitmap& a, const CScreenBitmap& b);

const char* OverlapVerdictName(OverlapVerdict verdict);
