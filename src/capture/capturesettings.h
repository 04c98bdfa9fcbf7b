// CaptureSettings: what of the program's settings a capture works with, handed to the document as
// a value by whoever holds the settings (the pages as they open, the application after the
// options change). Without them the document captures at 8 bits, a second apart, without waiting
// for the map to settle.
#pragma once

struct CaptureSettings {
    int BPP = 8;         // colour depth of tiles and mosaic: 1, 4, 8 or 24 (any other fails the conversion)
    float delay = 1.0f;  // seconds between an automatic drag and the next grab
    bool settle = false; // after each automatic drag, wait until the map has settled
};
