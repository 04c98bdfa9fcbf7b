#include "imaging/pixelmemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

namespace {

// Below this, the heap: tiles reuse its memory instead of faulting in fresh pages each time.
constexpr std::size_t kMapThreshold = std::size_t(32) << 20;

std::mutex g_mutex;
std::string g_folder;
std::size_t g_fileThreshold = 0;

std::size_t PageRound(std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// A file without a name in folder, so nothing is left behind whatever becomes of the program;
// where the file system cannot make one, a named file removed at once.
int OpenScratchFile(const std::string& folder)
{
    if (!MakePrivateFolder(folder))
        return -1;
#ifdef O_TMPFILE
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    std::string name = folder + "/tilmak-pixels-XXXXXX";
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        unlink(name.c_str());
    return named;
}

// Maps fd's first `mapped` bytes shared into block, sizing the file first when `size`; closes fd
// on failure.
bool MapShared(int fd, std::size_t mapped, bool size, PixelBlock& block)
{
    // The size costs nothing on disk until pages are written. The blocks are reserved all the
    // same where the file system can: a disk too full for the picture then shows now, not as a
    // fault in the middle of a capture.
    bool ok = true;
    if (size) {
        ok = ftruncate(fd, static_cast<off_t>(mapped)) == 0;
        if (ok && fallocate(fd, 0, 0, static_cast<off_t>(mapped)) != 0)
            ok = errno == EOPNOTSUPP || errno == ENOSYS;
    }
    void* p = ok ? mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (p == MAP_FAILED) {
        const int error = errno; // the caller may tell a full disk from other failures
        close(fd);
        errno = error;
        return false;
    }
    block.pBits = static_cast<std::uint8_t*>(p);
    block.nBytes = mapped;
    block.backing = PixelBacking::File;
    block.nFd = fd;
    return true;
}

bool MapFile(std::size_t mapped, PixelBlock& block)
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        folder = g_folder;
    }
    if (folder.empty())
        return false;
    const int fd = OpenScratchFile(folder);
    return fd >= 0 && MapShared(fd, mapped, true, block);
}

bool MapAnonymous(std::size_t mapped, PixelBlock& block)
{
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    block.pBits = static_cast<std::uint8_t*>(p);
    block.nBytes = mapped;
    block.backing = PixelBacking::Anonymous;
    return true;
}

} // namespace

bool MakePrivateFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            const std::string part = folder.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::size_t AvailableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::size_t kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit)
        if (key == "MemAvailable:")
            return kib * 1024;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? std::size_t(pages) * std::size_t(page) : 0;
}

bool WantsPixelFile(std::size_t bytes, std::size_t availableBytes)
{
    return availableBytes != 0 && bytes > availableBytes / 2;
}

void SetPixelScratchFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = folder;
}

std::string GetPixelScratchFolder()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_folder;
}

void SetPixelFileThreshold(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fileThreshold = bytes;
}

std::string DefaultScratchFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/tilmak";
    const char* home = std::getenv("HOME");
    if (home && home[0])
        return std::string(home) + "/.cache/tilmak";
    return std::string();
}

bool AllocatePixels(std::size_t bytes, PixelBlock& block)
{
    block = PixelBlock();
    if (bytes < kMapThreshold) {
        block.pBits = static_cast<std::uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
        block.nBytes = bytes;
        block.backing = block.pBits ? PixelBacking::Heap : PixelBacking::None;
        return block.pBits != nullptr;
    }
    const std::size_t mapped = PageRound(bytes);
    std::size_t threshold = 0;
    bool haveFolder = false;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        threshold = g_fileThreshold;
        haveFolder = !g_folder.empty();
    }
    const bool wantFile = haveFolder && (threshold ? bytes >= threshold : WantsPixelFile(bytes, AvailableMemory()));
    if (wantFile && MapFile(mapped, block))
        return true;
    if (MapAnonymous(mapped, block))
        return true;
    // Refused: a limit on the process's memory. The disk may still hold it.
    return !wantFile && haveFolder && MapFile(mapped, block);
}

std::size_t PixelFileBytes(std::size_t bytes)
{
    return PageRound(bytes ? bytes : 1);
}

bool MapPixelFile(int fd, std::size_t bytes, bool fresh, PixelBlock& block)
{
    block = PixelBlock();
    if (fd < 0)
        return false;
    const std::size_t mapped = PixelFileBytes(bytes);
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (!fresh && static_cast<std::size_t>(st.st_size) < mapped)) {
        close(fd);
        return false;
    }
    if (fresh && ftruncate(fd, 0) != 0) {
        close(fd);
        return false;
    }
    return MapShared(fd, mapped, fresh, block);
}

void FreePixels(PixelBlock& block)
{
    switch (block.backing) {
    case PixelBacking::Heap:
        std::free(block.pBits);
        break;
    case PixelBacking::Anonymous:
        munmap(block.pBits, block.nBytes);
        break;
    case PixelBacking::File:
        munmap(block.pBits, block.nBytes);
        close(block.nFd);
        break;
    case PixelBacking::None:
        break;
    }
    block = PixelBlock();
}

void ShrinkPixels(PixelBlock& block, std::size_t bytes)
{
    if (!block.pBits || bytes >= block.nBytes)
        return;
    if (block.backing == PixelBacking::Heap) {
        if (void* p = std::realloc(block.pBits, bytes ? bytes : 1)) {
            block.pBits = static_cast<std::uint8_t*>(p);
            block.nBytes = bytes;
        }
    } else if (block.backing == PixelBacking::Anonymous) {
        const std::size_t mapped = PageRound(bytes ? bytes : 1);
        if (mapped < block.nBytes && munmap(block.pBits + mapped, block.nBytes - mapped) == 0)
            block.nBytes = mapped;
    }
}

void ZeroPixels(PixelBlock& block)
{
    if (!block.pBits)
        return;
    if (block.backing == PixelBacking::Anonymous && madvise(block.pBits, block.nBytes, MADV_DONTNEED) == 0)
        return; // the pages read as zero again and cost nothing until written
    if (block.backing == PixelBacking::File &&
        fallocate(block.nFd, FALLOC_FL_ZERO_RANGE, 0, static_cast<off_t>(block.nBytes)) == 0)
        return;
    std::memset(block.pBits, 0, block.nBytes);
}
