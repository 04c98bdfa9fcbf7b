// Controls a simulated map program shows over its map while the pointer moves over its window, as
// image viewers do: buttons (previous and next at the sides, two rotate buttons at the bottom) and
// scroll bars along the right and bottom edges, whose thumbs tell where the map is. They appear
// with the pointer's motion and fade out a while after the last one; the map is not under them
// in a grab while they show.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct HoverControls {
    // Fully shown this long after the pointer last moved over the window...
    unsigned shownMs = 1000;
    // ... then fading out over this long.
    unsigned fadeMs = 300;
    // The buttons' side and the scroll bars' width.
    int buttonSize = 44;
    int barWidth = 10;
};

// How much the controls show `sinceMotionMs` after the pointer last moved over the window, from 0
// (not at all) to 256 (fully).
int HoverControlsAlpha(const HoverControls& controls, std::uint64_t sinceMotionMs);

// Where the map is, for the scroll bars: the window's share of the map along each axis and how far
// along it the window is (0 to 1).
struct ScrollState {
    double shareX = 1;
    double shareY = 1;
    double atX = 0;
    double atY = 0;
};

// Draws the controls at `alpha` over the pixels of a screen grab: `out` holds clip's pixels, rows
// packed; window is the map program's window on the screen.
void DrawHoverControls(const HoverControls& controls, const CRect& window, const ScrollState& scroll, int alpha,
                       const CRect& clip, std::uint32_t* out);
