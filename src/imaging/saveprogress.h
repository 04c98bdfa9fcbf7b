// CSaveProgress: what a long save tells its caller while it writes, and how the caller stops it.
// The save calls it on the thread that saves, after every row it has handed to the encoder.
#pragma once

#include <cstdint>

class CSaveProgress {
public:
    virtual ~CSaveProgress() = default;
    // done of total rows are written. Returning false cancels the save: it fails with the reason
    // ECANCELED and the file at the target stays exactly as it was.
    virtual bool OnRows(std::int64_t done, std::int64_t total) = 0;
};
