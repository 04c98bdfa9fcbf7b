// Where a capture stands, for whoever shows it while the map program is in front: the main
// window's title (k/N) and the progress panel of an automatic capture. The document reports each
// event through its onCaptureProgress callback and answers GetProgress with the figures below.
#pragma once

#include <cstdint>

#include "capture/capturereport.h"

enum class CaptureEvent {
    AutoStarted,     // an automatic capture began (before its first grab)
    Tile,            // a tile went into the mosaic, by hand or automatically
    Ended,           // the walk reached its last tile
    AutoStopped,     // an automatic capture stopped before its end: the stop hotkey, the start page closed
    NotWhereStopped, // a continued capture's first grab does not show what the recovered mosaic holds
                     // there: nothing pasted, automatic capture stopped
};

struct CaptureProgress {
    bool automatic = false;        // an automatic capture is running and has not reached its end
    int tiles = 0;                 // tiles grabbed in this capture so far
    int planned = 0;               // tiles the walk takes, at least `tiles`
    int row = 0;                   // the row of the current tile, from 1 (0 before the first tile)
    int rows = 0;                  // rows the walk takes, at least `row`
    std::uint64_t elapsedMs = 0;   // since the automatic capture began
    std::int64_t remainingMs = -1; // estimated from the pace so far; -1 while there is none yet
    bool hasLast = false;          // a tile has been grabbed: the fields below describe it
    SeamCheck lastCheck = SeamCheck::First;
    int lastOffsetX = 0; // corrected: how far the map stood from the planned place
    int lastOffsetY = 0;
    bool lastUnsettled = false;
};
