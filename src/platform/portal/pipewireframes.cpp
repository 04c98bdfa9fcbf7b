#include "platform/portal/pipewireframes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>
#include <vector>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

using Clock = std::chrono::steady_clock;

namespace {

// How long a grab waits for a paused stream to flow again.
constexpr std::chrono::seconds kPauseWait{2};

} // namespace

struct CPipeWireFrames::Impl {
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    pw_registry* registry = nullptr;
    spa_hook streamListener{};
    spa_hook coreListener{};
    spa_hook registryListener{};
    std::uint32_t node = PW_ID_ANY; // the screen cast's node, whose removal ends the sharing

    // Guarded by the loop's lock.
    spa_video_info_raw format{};
    pw_buffer* held = nullptr; // the newest complete frame, kept from the stream
    // The newest frame's rows (BGRx, no gaps), copied when the stream took its buffer back while
    // it paused: the screen still looks like that until a new frame says otherwise.
    std::vector<std::uint8_t> kept;
    Clock::time_point heldAt{};
    std::uint64_t frames = 0;
    std::string error;
    Clock::time_point inputAt{};
    std::chrono::milliseconds inputWait{0};
    bool inputPending = false;
    bool streaming = false; // frames flow; a paused stream brings none

    ~Impl()
    {
        if (loop)
            pw_thread_loop_stop(loop);
        if (stream) {
            if (held)
                pw_stream_queue_buffer(stream, held);
            pw_stream_destroy(stream);
        }
        if (registry)
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        if (core)
            pw_core_disconnect(core);
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_thread_loop_destroy(loop);
    }

    static bool Complete(const pw_buffer* b)
    {
        const spa_buffer* sb = b->buffer;
        if (sb->n_datas < 1 || !sb->datas[0].data || !sb->datas[0].chunk)
            return false;
        const spa_chunk* chunk = sb->datas[0].chunk;
        // Buffers that carry only cursor or damage metadata have no picture in them.
        return chunk->size > 0 && !(chunk->flags & SPA_CHUNK_FLAG_CORRUPTED);
    }

    void OnProcess()
    {
        pw_buffer* newest = nullptr;
        while (pw_buffer* b = pw_stream_dequeue_buffer(stream)) {
            if (!Complete(b)) {
                pw_stream_queue_buffer(stream, b);
                continue;
            }
            if (newest)
                pw_stream_queue_buffer(stream, newest);
            newest = b;
        }
        if (!newest)
            return;
        if (held)
            pw_stream_queue_buffer(stream, held);
        held = newest;
        kept = {};
        heldAt = Clock::now();
        ++frames;
        pw_thread_loop_signal(loop, false);
    }

    void OnParamChanged(std::uint32_t id, const spa_pod* param)
    {
        if (!param || id != SPA_PARAM_Format)
            return;
        std::uint32_t mediaType = 0, mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
            mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
            return;
        spa_video_info_raw raw{};
        if (spa_format_video_raw_parse(param, &raw) < 0)
            return;
        // A frame of another size or layout must not be read with the new format.
        const bool bSame =
            raw.format == format.format && raw.size.width == format.size.width && raw.size.height == format.size.height;
        format = raw;
        if (!bSame) {
            if (held)
                pw_stream_queue_buffer(stream, held);
            held = nullptr;
            kept = {};
        }
        std::uint8_t buffer[256];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        // At least three buffers: one we hold, one the compositor fills, one in between.
        const spa_pod* params[] = {static_cast<const spa_pod*>(
            spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
                                       SPA_POD_CHOICE_RANGE_Int(4, 3, 16), SPA_PARAM_BUFFERS_dataType,
                                       SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))))};
        pw_stream_update_params(stream, params, 1);
    }

    // A stream that pauses has not ended: the desktop pauses it while it renegotiates the format
    // or moves the graph, and a screen that does not change sends no frames anyway. The sharing
    // has ended only when the stream fails or its source node goes away.
    void OnStateChanged(pw_stream_state state, const char* pError)
    {
        streaming = state == PW_STREAM_STATE_STREAMING;
        pw_thread_loop_signal(loop, false);
        if (state == PW_STREAM_STATE_ERROR)
            error = pError ? pError : "stream error";
        else if (state == PW_STREAM_STATE_UNCONNECTED && error.empty())
            error = "the stream was closed";
        if (!error.empty())
            pw_thread_loop_signal(loop, false);
    }

    void OnGlobalRemoved(std::uint32_t id)
    {
        if (id != node || node == PW_ID_ANY || !error.empty())
            return;
        error = "the sharing ended";
        pw_thread_loop_signal(loop, false);
    }

    // The rows of the held frame in memory, and their stride; null when the buffer is too short
    // for the frame it claims to be.
    const std::uint8_t* HeldRows(std::size_t& stride) const
    {
        const spa_data& data = held->buffer->datas[0];
        const std::size_t width = format.size.width, height = format.size.height;
        stride = data.chunk->stride > 0 ? static_cast<std::size_t>(data.chunk->stride) : width * 4;
        const std::size_t offset = data.chunk->offset % std::max<std::uint32_t>(data.maxsize, 1);
        if (height == 0 || offset + stride * (height - 1) + width * 4 > data.maxsize)
            return nullptr;
        return static_cast<const std::uint8_t*>(data.data) + offset;
    }

    void OnRemoveBuffer(pw_buffer* b)
    {
        if (b != held)
            return;
        std::size_t stride = 0;
        const std::uint8_t* rows = error.empty() ? HeldRows(stride) : nullptr;
        held = nullptr;
        kept = {};
        if (!rows)
            return;
        const std::size_t rowBytes = std::size_t(format.size.width) * 4;
        try {
            kept.resize(rowBytes * format.size.height);
        } catch (const std::bad_alloc&) {
            return; // no picture until the next frame
        }
        for (std::size_t y = 0; y < format.size.height; ++y)
            std::memcpy(kept.data() + y * rowBytes, rows + y * stride, rowBytes);
    }

    void OnCoreError(std::uint32_t id, int res, const char* message)
    {
        if (id == PW_ID_CORE && res == -EPIPE) {
            error = message ? message : "PipeWire went away";
            pw_thread_loop_signal(loop, false);
        }
    }

    // Waits, with the lock held, until cond holds, the stream fails or `until` passes.
    template <class Cond>
    bool WaitUntil(Clock::time_point until, Cond cond)
    {
        while (!cond() && error.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Clock::now());
            if (left.count() <= 0)
                return false;
            timespec abstime{};
            pw_thread_loop_get_time(loop, &abstime, left.count());
            pw_thread_loop_timed_wait_full(loop, &abstime);
        }
        return cond();
    }
};

namespace {

const pw_stream_events kStreamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
        static_cast<CPipeWireFrames::Impl*>(data)->OnStateChanged(state, error);
    };
    events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
        static_cast<CPipeWireFrames::Impl*>(data)->OnParamChanged(id, param);
    };
    events.process = [](void* data) { static_cast<CPipeWireFrames::Impl*>(data)->OnProcess(); };
    events.remove_buffer = [](void* data, pw_buffer* b) {
        static_cast<CPipeWireFrames::Impl*>(data)->OnRemoveBuffer(b);
    };
    return events;
}();

const pw_core_events kCoreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = [](void* data, std::uint32_t id, int, int res, const char* message) {
        static_cast<CPipeWireFrames::Impl*>(data)->OnCoreError(id, res, message);
    };
    return events;
}();

const pw_registry_events kRegistryEvents = [] {
    pw_registry_events events{};
    events.version = PW_VERSION_REGISTRY_EVENTS;
    events.global_remove = [](void* data, std::uint32_t id) {
        static_cast<CPipeWireFrames::Impl*>(data)->OnGlobalRemoved(id);
    };
    return events;
}();

// RAII for the loop's lock.
class CLoopLock {
public:
    explicit CLoopLock(pw_thread_loop* loop) : m_loop(loop) { pw_thread_loop_lock(m_loop); }
    ~CLoopLock() { pw_thread_loop_unlock(m_loop); }
    CLoopLock(const CLoopLock&) = delete;
    CLoopLock& operator=(const CLoopLock&) = delete;

private:
    pw_thread_loop* m_loop;
};

} // namespace

CPipeWireFrames::CPipeWireFrames(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

CPipeWireFrames::~CPipeWireFrames() = default;

std::unique_ptr<CPipeWireFrames> CPipeWireFrames::Open(int fd, std::uint32_t node, std::string* pError)
{
    pw_init(nullptr, nullptr);
    auto impl = std::make_unique<Impl>();
    auto fail = [&](const std::string& what) {
        *pError = what + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return nullptr;
    };
    errno = 0;
    impl->loop = pw_thread_loop_new("tilmak-frames", nullptr);
    if (!impl->loop) {
        if (fd >= 0)
            ::close(fd);
        return fail("cannot make PipeWire's thread loop");
    }
    impl->context = pw_context_new(pw_thread_loop_get_loop(impl->loop), nullptr, 0);
    if (!impl->context) {
        if (fd >= 0)
            ::close(fd);
        return fail("cannot make a PipeWire context");
    }
    if (pw_thread_loop_start(impl->loop) < 0) {
        if (fd >= 0)
            ::close(fd);
        return fail("cannot start PipeWire's thread");
    }
    CLoopLock lock(impl->loop);
    // Owns fd from here, also on failure.
    impl->core =
        fd >= 0 ? pw_context_connect_fd(impl->context, fd, nullptr, 0) : pw_context_connect(impl->context, nullptr, 0);
    if (!impl->core)
        return fail("cannot connect to the screen cast's PipeWire remote");
    pw_core_add_listener(impl->core, &impl->coreListener, &kCoreEvents, impl.get());
    impl->node = node;
    impl->registry = pw_core_get_registry(impl->core, PW_VERSION_REGISTRY, 0);
    if (impl->registry)
        pw_registry_add_listener(impl->registry, &impl->registryListener, &kRegistryEvents, impl.get());
    impl->stream = pw_stream_new(impl->core, "tilmak-screen",
                                 pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                   PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!impl->stream)
        return fail("cannot make a PipeWire stream");
    pw_stream_add_listener(impl->stream, &impl->streamListener, &kStreamEvents, impl.get());

    // Any size and rate; only the two layouts whose bytes are already the bitmap's.
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_rectangle defSize{1920, 1080}, minSize{1, 1}, maxSize{16384, 16384};
    spa_fraction defRate{0, 1}, minRate{0, 1}, maxRate{1000, 1};
    const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defSize, &minSize, &maxSize), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&defRate, &minRate, &maxRate)))};
    const int res = pw_stream_connect(
        impl->stream, PW_DIRECTION_INPUT, node,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    if (res < 0) {
        errno = -res;
        return fail("cannot connect the PipeWire stream");
    }
    return std::unique_ptr<CPipeWireFrames>(new CPipeWireFrames(std::move(impl)));
}

bool CPipeWireFrames::WaitForFirstFrame(std::chrono::milliseconds timeout)
{
    CLoopLock lock(m_impl->loop);
    return m_impl->WaitUntil(Clock::now() + timeout, [this] { return m_impl->held != nullptr; });
}

ScreenSize CPipeWireFrames::GetFrameSize() const
{
    CLoopLock lock(m_impl->loop);
    if (!m_impl->held && m_impl->kept.empty())
        return {};
    return {static_cast<std::int32_t>(m_impl->format.size.width),
            static_cast<std::int32_t>(m_impl->format.size.height)};
}

void CPipeWireFrames::NoteInput(std::chrono::milliseconds wait)
{
    CLoopLock lock(m_impl->loop);
    m_impl->inputAt = Clock::now();
    m_impl->inputWait = wait;
    m_impl->inputPending = true;
}

std::unique_ptr<CScreenBitmap> CPipeWireFrames::Copy(const CRect& rc)
{
    Impl& d = *m_impl;
    CLoopLock lock(d.loop);
    // While the stream pauses the screen may change unseen: the grab waits for it to flow again,
    // and gives nothing when it does not (the sharing has not ended; the grab may be tried again).
    if (!d.WaitUntil(Clock::now() + kPauseWait, [&d] { return d.streaming; }))
        return nullptr;
    if (d.inputPending) {
        // Once only: a drag that changed nothing on the screen brings no new frame.
        d.inputPending = false;
        const Clock::time_point after = d.inputAt;
        d.WaitUntil(after + d.inputWait, [&d, after] { return d.held && d.heldAt > after; });
    }
    // After the sharing ended the last frame is no picture of the screen any more.
    if ((!d.held && d.kept.empty()) || !d.error.empty())
        return nullptr;
    const ScreenSize size{static_cast<std::int32_t>(d.format.size.width),
                          static_cast<std::int32_t>(d.format.size.height)};
    const CRect clipped = ClipGrabRect(rc, size);
    if (clipped.IsRectEmpty())
        return nullptr;
    std::size_t stride = static_cast<std::size_t>(size.cx) * 4;
    // The frame must hold every row it claims; a short buffer is no picture to paste.
    const std::uint8_t* src = d.held ? d.HeldRows(stride) : d.kept.data();
    if (!src)
        return nullptr;
    auto bitmap = CScreenBitmap::Allocate(clipped.Width(), clipped.Height());
    if (!bitmap)
        return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(clipped.Width()) * 4;
    for (std::int64_t y = 0; y < clipped.Height(); ++y)
        std::memcpy(bitmap->GetRow(y),
                    src + static_cast<std::size_t>(clipped.top + y) * stride +
                        static_cast<std::size_t>(clipped.left) * 4,
                    rowBytes);
    return bitmap;
}

std::string CPipeWireFrames::GetStreamError() const
{
    CLoopLock lock(m_impl->loop);
    return m_impl->error;
}

std::uint64_t CPipeWireFrames::GetFrameCount() const
{
    CLoopLock lock(m_impl->loop);
    return m_impl->frames;
}
