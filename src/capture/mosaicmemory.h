// How the mosaic's memory is used: a capture writes it one tile at a time, a band of a thousand
// rows each thousands of bytes apart, so every tile touches a new page for nearly every row it
// writes. Large pages (2 MiB) would mean a few hundred times fewer page faults for the same bytes,
// but the faults are a small share of a paste, the first tile of every band would clear the
// band's whole width, and where the system clears large pages slowly (virtual machines that hand
// free memory back to their host: ten times slower per byte on the machine we measure on) a
// capture took half as long again per tile. So the advice is off unless asked for.
#pragma once

#include "imaging/ximage.h"

// Advises the system that the image's pixels will be written piecemeal over their whole size.
// Harmless where large pages are not available.
void AdviseMosaicMemory(CxImage& image);

// Off by default; the benchmark turns it on to show what it is worth.
void SetMosaicMemoryAdvice(bool bEnabled);
