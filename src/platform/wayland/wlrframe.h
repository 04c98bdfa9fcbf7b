// The geometry of a wlroots screen copy, apart from the compositor: which part of the output a
// grab asks for, and how the picture that comes back turns into the grab's rows. The compositor
// takes rectangles in its own coordinates (the output's pixels divided by its scale) and copies
// them in pixels: at a whole scale a rectangle of its units covering the grab is asked for and the
// grab cut out of it; at a fractional scale, whose rounding the protocol leaves to the compositor,
// the whole output is copied and the grab cut out of that.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/rect.h"
#include "platform/screen.h"

struct WlrCopyPlan {
    bool bWhole = false;                               // the whole output, else the rectangle below
    std::int32_t x = 0, y = 0, width = 0, height = 0;  // in the compositor's coordinates
    std::uint32_t pictureWidth = 0, pictureHeight = 0; // the picture expected, in pixels
    std::uint32_t left = 0, top = 0;                   // the grab's first pixel in it
};

// rc: the grab in the output's pixels, inside the output (of size `output` in pixels);
// wholeScale: the whole factor from the compositor's units to pixels, 0 for a fractional scale.
WlrCopyPlan PlanWlrCopy(const CRect& rc, std::int32_t wholeScale, ScreenSize output);

// Puts rows [top, top + height) of a picture pictureHeight rows high, columns [left, left +
// width), top-down in the order blue, green, red, unused, in place: bBottomUp when the picture's
// rows came bottom-up, bRgbx when its pixels are red first. Returns the grab's first pixel; its
// rows follow at the picture's stride. Rows outside the grab and columns outside it in rows
// reversed may be left in any state.
const std::uint8_t* NormalizeWlrPicture(std::uint8_t* bits, std::size_t stride, std::uint32_t pictureHeight,
                                        bool bBottomUp, bool bRgbx, const WlrCopyPlan& plan, std::uint32_t width,
                                        std::uint32_t height);
