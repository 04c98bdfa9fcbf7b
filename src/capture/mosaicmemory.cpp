#include "capture/mosaicmemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {
bool g_bAdvice = false;
}

void SetMosaicMemoryAdvice(bool bEnabled)
{
    g_bAdvice = bEnabled;
}

void AdviseMosaicMemory(CxImage& image)
{
#ifdef MADV_HUGEPAGE
    if (!g_bAdvice)
        return;
    // Only a mapping of its own is worth advising; small images come from the heap.
    constexpr std::size_t kWorthIt = std::size_t(8) << 20;
    const std::size_t bytes = image.GetSize();
    std::uint8_t* bits = image.GetBits(0);
    if (!bits || bytes < kWorthIt)
        return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(bits);
    if (begin % page != 0)
        return; // not the start of a mapping: leave it alone
    madvise(bits, bytes, MADV_HUGEPAGE);
#else
    (void)image;
#endif
}
