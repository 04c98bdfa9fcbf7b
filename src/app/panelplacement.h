// Where the progress panel goes during an automatic capture: wholly outside the capture region, so
// that it never shows in a grabbed tile. It takes the free strip beside the region (below, above,
// right or left of it, within the screen) with the most room to spare, stands `gap` pixels off the
// region and is centred on it along the strip, kept within the screen. Where the region leaves no
// strip it fits in, there is no place for it (an empty rectangle): the panel is then not shown.
#pragma once

#include "platform/rect.h"

// All in screen pixels; width and height are the panel's outer size.
CRect PlaceBesideRegion(const CRect& screen, const CRect& region, int width, int height, int gap);
