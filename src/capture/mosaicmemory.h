// How the mosaic's memory is used: a capture writes it one tile at a time, a band of a thousand
// rows each thousands of bytes apart, so every tile touches a new page for nearly every row it
// writes. Asking for large pages lets the system hand out the mosaic in 2 MiB pieces, a few
// hundred times fewer page faults for the same bytes, which decides how long a paste takes.
#pragma once

#include "imaging/ximage.h"

// Advises the system that the image's pixels will be written piecemeal over their whole size.
// Harmless where large pages are not available.
void AdviseMosaicMemory(CxImage& image);

// On by default; the benchmark turns it off to show what it is worth.
void SetMosaicMemoryAdvice(bool bEnabled);
