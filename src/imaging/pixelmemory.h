// Where the pixels of an image live. Small images come from the heap. Large ones get a private
// anonymous mapping, whose pages the kernel hands out zeroed on first touch. An image too large
// to sit comfortably in memory gets a sparse file in a scratch folder instead, mapped shared, so
// the kernel writes its pages to disk and reads them back as needed instead of the program dying
// for want of memory; the file has no name and goes with the mapping. Every kind is one run of
// bytes at a fixed address, so code that reads or writes rows sees no difference.
//
// The rule for a file: the pixels need more than half of the memory the system has available
// (MemAvailable, or the physical memory where that is unknown) at the time they are asked for,
// or the anonymous mapping was refused (a memory limit). Only with a scratch folder set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class PixelBacking {
    None,
    Heap,
    Anonymous,
    File,
};

struct PixelBlock {
    std::uint8_t* pBits = nullptr;
    std::size_t nBytes = 0; // as mapped (whole pages) for the mappings
    PixelBacking backing = PixelBacking::None;
    int nFd = -1; // the file's, for a file
};

// bytes of zeroed memory; false (and an empty block) when none could be had.
bool AllocatePixels(std::size_t bytes, PixelBlock& block);
void FreePixels(PixelBlock& block);
// Keeps the first bytes of the block and gives the rest back where its kind allows (a file keeps
// its size); the bytes kept keep their content, though a heap block may move (pBits says where).
void ShrinkPixels(PixelBlock& block, std::size_t bytes);
// Every byte back to 0, giving the memory (or the file's disk space) back where the kind allows.
void ZeroPixels(PixelBlock& block);

// Pixels in a file the caller opened read-write, mapped shared, so they outlive the program. The
// block takes fd over: it is closed with the block, or at once on failure. fresh: the file
// becomes bytes zero bytes with its disk space reserved; otherwise the pixels it holds, and it
// must be a regular file at least bytes long (reserving its space, where it may have holes, is the
// caller's). Naming and removing the file are the caller's too.
bool MapPixelFile(int fd, std::size_t bytes, bool fresh, PixelBlock& block);
// The bytes MapPixelFile maps for an image of bytes: whole pages.
std::size_t PixelFileBytes(std::size_t bytes);

// The folder for the scratch files of large images; empty: never a file. Created when needed.
void SetPixelScratchFolder(const std::string& folder);
std::string GetPixelScratchFolder();
// From this many bytes on an image goes to a file whatever the memory; 0 restores the rule above.
// For tests and benchmarks.
void SetPixelFileThreshold(std::size_t bytes);

// The rule itself: whether bytes are too many for memory with availableBytes available.
bool WantsPixelFile(std::size_t bytes, std::size_t availableBytes);
// What the system has available now, in bytes (0 when it cannot tell).
std::size_t AvailableMemory();

// Makes folder and the folders above it that are missing, private to the user; true when it is
// a folder now.
bool MakePrivateFolder(const std::string& folder);

// The scratch folder where none is set: $XDG_CACHE_HOME/tilmak, else ~/.cache/tilmak.
std::string DefaultScratchFolder();
