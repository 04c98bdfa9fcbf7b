// The frames of a screen-cast stream against a source of the test's own on the session's PipeWire
// (the GNOME fixture's): a source that renegotiates its format, as a desktop does while it moves
// its graph, pauses our stream for a moment and takes its buffers back; that is no end of the
// sharing, and the last picture stays the screen's until a new one comes. A source that goes away
// ends the sharing: grabs give nothing from then on. A stream that stays paused gives no picture,
// as the screen may have changed unseen.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include "platform/portal/pipewireframes.h"
#include "waitfor.h"

namespace {

constexpr int kW = 64, kH = 48;

// A video source as a desktop's screen cast is one: a driver that sends a frame when asked.
class CTestSource {
public:
    CTestSource()
    {
        pw_init(nullptr, nullptr);
        m_loop = pw_thread_loop_new("test-source", nullptr);
        m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
        pw_thread_loop_start(m_loop);
        pw_thread_loop_lock(m_loop);
        m_core = pw_context_connect(m_context, nullptr, 0);
        if (m_core) {
            m_stream = pw_stream_new(m_core, "tilmak-test-source",
                                     pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Source",
                                                       PW_KEY_MEDIA_CLASS, "Video/Source", nullptr));
            static const pw_stream_events events = [] {
                pw_stream_events e{};
                e.version = PW_VERSION_STREAM_EVENTS;
                e.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
                    static_cast<CTestSource*>(data)->OnParamChanged(id, param);
                };
                e.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char*) {
                    auto* self = static_cast<CTestSource*>(data);
                    self->m_state = state;
                    pw_thread_loop_signal(self->m_loop, false);
                };
                return e;
            }();
            pw_stream_add_listener(m_stream, &m_listener, &events, this);
            const spa_pod* params[] = {Format()};
            pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                              static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params,
                              1);
        }
        pw_thread_loop_unlock(m_loop);
    }
    ~CTestSource()
    {
        Destroy();
        pw_thread_loop_stop(m_loop);
        if (m_core)
            pw_core_disconnect(m_core);
        pw_context_destroy(m_context);
        pw_thread_loop_destroy(m_loop);
    }

    std::uint32_t Node()
    {
        Locked lock(m_loop);
        for (int i = 0; i < 100 && m_stream && pw_stream_get_node_id(m_stream) == SPA_ID_INVALID; ++i)
            Wait(std::chrono::milliseconds(50));
        return m_stream ? pw_stream_get_node_id(m_stream) : SPA_ID_INVALID;
    }

    // Sends one frame of one colour (BGRx); false when no buffer is free (not streaming yet).
    bool Send(std::uint32_t colour)
    {
        Locked lock(m_loop);
        pw_buffer* b = m_stream ? pw_stream_dequeue_buffer(m_stream) : nullptr;
        if (!b)
            return false;
        spa_data& d = b->buffer->datas[0];
        if (!d.data || d.maxsize < kW * kH * 4) {
            pw_stream_queue_buffer(m_stream, b);
            return false;
        }
        auto* px = static_cast<std::uint32_t*>(d.data);
        for (int i = 0; i < kW * kH; ++i)
            px[i] = colour;
        d.chunk->offset = 0;
        d.chunk->stride = kW * 4;
        d.chunk->size = kW * kH * 4;
        d.chunk->flags = 0;
        pw_stream_queue_buffer(m_stream, b);
        pw_stream_trigger_process(m_stream);
        return true;
    }

    // Offers the format again, which makes the stream agree on it anew and reallocate its buffers.
    void Renegotiate()
    {
        Locked lock(m_loop);
        const spa_pod* params[] = {Format()};
        pw_stream_update_params(m_stream, params, 1);
    }

    // Stops and starts the frames' flow, as a desktop pauses its stream.
    void SetActive(bool bActive)
    {
        Locked lock(m_loop);
        pw_stream_set_active(m_stream, bActive);
    }

    void Destroy()
    {
        Locked lock(m_loop);
        if (m_stream)
            pw_stream_destroy(m_stream);
        m_stream = nullptr;
    }

private:
    struct Locked {
        explicit Locked(pw_thread_loop* loop) : m_l(loop) { pw_thread_loop_lock(m_l); }
        ~Locked() { pw_thread_loop_unlock(m_l); }
        pw_thread_loop* m_l;
    };

    void Wait(std::chrono::milliseconds ms)
    {
        timespec abstime{};
        pw_thread_loop_get_time(m_loop, &abstime, std::chrono::nanoseconds(ms).count());
        pw_thread_loop_timed_wait_full(m_loop, &abstime);
    }

    const spa_pod* Format()
    {
        spa_pod_builder b = SPA_POD_BUILDER_INIT(m_formatPod, sizeof m_formatPod);
        spa_rectangle size{kW, kH};
        spa_fraction rate{0, 1};
        return static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
            SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
            SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
    }

    void OnParamChanged(std::uint32_t id, const spa_pod* param)
    {
        if (!param || id != SPA_PARAM_Format)
            return;
        std::uint8_t buffer[256];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* params[] = {static_cast<const spa_pod*>(
            spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
                                       SPA_POD_Int(4), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
                                       SPA_POD_Int(kW * kH * 4), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(kW * 4),
                                       SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)))};
        pw_stream_update_params(m_stream, params, 1);
    }

    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    spa_hook m_listener{};
    std::uint8_t m_formatPod[512];
    std::atomic<pw_stream_state> m_state{PW_STREAM_STATE_UNCONNECTED};
};

// A stream's frames come from PipeWire's own thread: ten seconds unless told otherwise.
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    return tilmaktest::WaitFor(cond, timeout);
}

// The colour of the middle pixel of a grab, 0 when there is none.
std::uint32_t Middle(CPipeWireFrames& frames)
{
    auto bitmap = frames.Copy(CRect(kW / 2, kH / 2, kW / 2 + 1, kH / 2 + 1));
    return bitmap ? *reinterpret_cast<const std::uint32_t*>(bitmap->GetBits()) & 0xFFFFFF : 0;
}

} // namespace

TEST(PipeWireFrames, APauseIsNoEndOfTheSharingButTheSourceGoingAwayIs)
{
    CTestSource source;
    const std::uint32_t node = source.Node();
    ASSERT_NE(node, SPA_ID_INVALID) << "no PipeWire in the session";
    std::string error;
    auto frames = CPipeWireFrames::Open(-1, node, &error);
    ASSERT_TRUE(frames) << error;
    // Frames come once the two have agreed on the format.
    ASSERT_TRUE(
        WaitFor([&] { return source.Send(0x112233) && frames->WaitForFirstFrame(std::chrono::milliseconds(200)); }));
    EXPECT_TRUE(WaitFor([&] { return Middle(*frames) == 0x112233; }));

    // The format agreed anew, twice: the stream pauses and its buffers are replaced, and no new
    // frame comes as the screen did not change.
    for (int i = 0; i < 2; ++i) {
        const std::uint64_t before = frames->GetFrameCount();
        source.Renegotiate();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(frames->GetStreamError(), "") << "renegotiation " << i;
        EXPECT_EQ(Middle(*frames), 0x112233u) << "renegotiation " << i;
        EXPECT_EQ(frames->GetFrameCount(), before);
    }
    // The screen changes: the new picture comes.
    EXPECT_TRUE(WaitFor([&] { return source.Send(0x445566) && Middle(*frames) == 0x445566; }));

    // A stream that stays paused may hide a change of the screen: no picture then, yet no end.
    source.SetActive(false);
    EXPECT_TRUE(WaitFor([&] { return Middle(*frames) == 0; })) << "a picture from a paused stream";
    EXPECT_EQ(frames->GetStreamError(), "");
    source.SetActive(true);
    EXPECT_TRUE(WaitFor([&] { return source.Send(0x778899) && Middle(*frames) == 0x778899; }));

    // The desktop ends the sharing: its stream goes away.
    source.Destroy();
    EXPECT_TRUE(WaitFor([&] { return !frames->GetStreamError().empty(); })) << "the end is not heard";
    EXPECT_EQ(Middle(*frames), 0u) << "a grab after the end gives the last picture";
}
