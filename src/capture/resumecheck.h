// Whether the map program shows the map where a recovered capture stopped. Before the first tile
// of a capture that goes on from a recovered one is pasted, its grab is compared with what the
// recovered mosaic already holds under it: a map dragged meanwhile would otherwise be pasted over
// the tiles that were right.
//
// The mosaic holds only part of that tile (its overlap with the tiles pasted before; black
// elsewhere, as black is never pasted), and below 24 bits holds it dithered from another tile's
// origin, so no pixel-for-pixel comparison can hold there: at 1, 4 and 8 bits the mean colours of
// small blocks the mosaic holds whole are compared, with a tolerance that grows as the depth falls
// (at 1 bit only their lightness, all two colours keep); at 24 bits each pixel, with the overlap
// check's tolerance.
#pragma once

#include <cstdint>

class CxImage;
class CScreenBitmap;

enum class ResumeAgreement {
    Agrees,    // the grab shows what the mosaic holds there
    Disagrees, // it shows something else: the map stands elsewhere
    Unknown,   // too little of the tile is held, or it is of one colour: nothing tells where the map is
};

// Compares `grab` with the mosaic's pixels under a tile at (x, y), top-down map pixels.
ResumeAgreement CompareWithMosaic(const CxImage& mosaic, const CScreenBitmap& grab, std::int64_t x, std::int64_t y);
