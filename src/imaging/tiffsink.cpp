#include "imaging/tiffsink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint64_t kWritebackChunk = std::uint64_t(8) << 20;

tmsize_t SinkRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<TiffSink*>(h);
    if (s->fd < 0) {
        const std::uint64_t size = s->mem->size();
        const std::uint64_t got = s->pos < size ? std::min<std::uint64_t>(size - s->pos, std::uint64_t(n)) : 0;
        std::memcpy(buf, s->mem->data() + s->pos, static_cast<std::size_t>(got));
        s->pos += got;
        return static_cast<tmsize_t>(got);
    }
    const ssize_t got = pread(s->fd, buf, static_cast<std::size_t>(n), static_cast<off_t>(s->pos));
    if (got > 0)
        s->pos += static_cast<std::uint64_t>(got);
    return got;
}

tmsize_t SinkWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* s = static_cast<TiffSink*>(h);
    if (s->limit && s->pos + static_cast<std::uint64_t>(n) > s->limit) {
        s->overflow = true;
        errno = EFBIG;
        return -1;
    }
    const char* p = static_cast<const char*>(buf);
    if (s->fd < 0) {
        const std::uint64_t end = s->pos + static_cast<std::uint64_t>(n);
        if (end > s->mem->size())
            s->mem->resize(static_cast<std::size_t>(end));
        std::memcpy(s->mem->data() + s->pos, p, static_cast<std::size_t>(n));
        s->pos = end;
        return n;
    }
    tmsize_t left = n;
    while (left > 0) {
        const ssize_t put = pwrite(s->fd, p, static_cast<std::size_t>(left), static_cast<off_t>(s->pos));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (!s->err)
                s->err = put < 0 ? errno : ENOSPC;
            return -1;
        }
        p += put;
        left -= put;
        s->pos += static_cast<std::uint64_t>(put);
    }
    // Start writing back what has piled up, so that the fsync before the rename has little left
    // to wait for: the disk works while the next rows are compressed.
    if (s->pos > s->queued + kWritebackChunk) {
        sync_file_range(s->fd, static_cast<off_t>(s->queued), static_cast<off_t>(s->pos - s->queued),
                        SYNC_FILE_RANGE_WRITE);
        s->queued = s->pos;
    }
    return n;
}

toff_t SinkSeek(thandle_t h, toff_t off, int whence)
{
    auto* s = static_cast<TiffSink*>(h);
    switch (whence) {
    case SEEK_SET:
        s->pos = off;
        break;
    case SEEK_CUR:
        s->pos += off;
        break;
    case SEEK_END: {
        if (s->fd < 0) {
            s->pos = s->mem->size() + off;
            break;
        }
        struct stat st {};
        if (fstat(s->fd, &st) != 0)
            return static_cast<toff_t>(-1);
        s->pos = static_cast<std::uint64_t>(st.st_size) + off;
        break;
    }
    default:
        return static_cast<toff_t>(-1);
    }
    return s->pos;
}

int SinkClose(thandle_t)
{
    return 0;
} // the descriptor is ours to close

toff_t SinkSize(thandle_t h)
{
    auto* s = static_cast<TiffSink*>(h);
    if (s->fd < 0)
        return s->mem->size();
    struct stat st {};
    return fstat(s->fd, &st) == 0 ? static_cast<toff_t>(st.st_size) : 0;
}

int SinkMap(thandle_t, void**, toff_t*)
{
    return 0;
}
void SinkUnmap(thandle_t, void*, toff_t) {}

int CollectError(TIFF*, void* user, const char* module, const char* fmt, va_list ap)
{
    char text[512];
    vsnprintf(text, sizeof text, fmt, ap);
    auto* s = static_cast<TiffSink*>(user);
    if (!s->errors.empty())
        s->errors += "; ";
    if (module)
        s->errors += std::string(module) + ": ";
    s->errors += text;
    if (std::strstr(text, "Maximum TIFF file size exceeded"))
        s->overflow = true;
    return 1; // handled: nothing goes to stderr
}

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

} // namespace

void TiffSink::Reset(std::uint64_t newLimit)
{
    pos = 0;
    queued = 0;
    overflow = false;
    err = 0;
    errors.clear();
    limit = newLimit;
    if (mem)
        mem->clear();
}

TIFF* OpenTiffSink(TiffSink& sink, const char* name, bool big)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, CollectError, &sink);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, IgnoreWarning, nullptr);
    TIFF* tif = TIFFClientOpenExt(name, big ? "w8l" : "wl", &sink, SinkRead, SinkWrite, SinkSeek, SinkClose, SinkSize,
                                  SinkMap, SinkUnmap, opts);
    TIFFOpenOptionsFree(opts);
    return tif;
}
