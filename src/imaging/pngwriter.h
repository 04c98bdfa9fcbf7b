// The PNG writer behind CxImage::Save: writes the image to an open file descriptor, top row
// first, reporting rows to progress. Palette PNG for 1, 4 and 8 bits, RGB for 24 bits.
#pragma once

#include "imaging/writeresult.h"

class CxImage;
class CSaveProgress;

// zlib's level for every PNG we write: fast, and on maps within a few percent of the best size.
inline constexpr int kPngCompressionLevel = 3;

WriteResult WritePng(const CxImage& img, int fd, CSaveProgress* progress, WriteFailure& failure);
