// Where the TIFF writer's libtiff handles write: a file descriptor of ours, or memory, with the
// size tracked so that a classic file that would pass its offset limit is refused (and retried as
// BigTIFF by the caller), and libtiff's messages collected instead of printed.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

struct TiffSink {
    int fd = -1;                              // the file, or -1 for memory
    std::vector<std::uint8_t>* mem = nullptr; // the memory, when fd is -1
    std::uint64_t pos = 0;
    std::uint64_t limit = 0;  // 0: none
    std::uint64_t queued = 0; // bytes before this offset are already on their way to the disk
    bool overflow = false;
    int err = 0; // errno of the first write that failed
    std::string errors;

    void Reset(std::uint64_t newLimit);
};

// A libtiff handle writing to sink, little-endian, BigTIFF when big; null when libtiff refuses.
TIFF* OpenTiffSink(TiffSink& sink, const char* name, bool big);
