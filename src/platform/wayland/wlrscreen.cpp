#include "platform/wayland/wlrscreen.h"

#include <utility>

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrframe.h"
#include "screencopy-client-protocol.h"

namespace {

// What the compositor says of one frame, as its events arrive.
struct FrameState {
    std::uint32_t format = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t stride = 0;
    std::uint32_t flags = 0;
    bool bBufferKnown = false;
    bool bReady = false;
    bool bFailed = false;
};

void OnBuffer(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width, std::uint32_t height,
              std::uint32_t stride)
{
    auto* state = static_cast<FrameState*>(data);
    state->format = format;
    state->width = width;
    state->height = height;
    state->stride = stride;
    state->bBufferKnown = true;
}

void OnFlags(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags)
{
    static_cast<FrameState*>(data)->flags = flags;
}

void OnReady(void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t)
{
    static_cast<FrameState*>(data)->bReady = true;
}

void OnFailed(void* data, zwlr_screencopy_frame_v1*)
{
    static_cast<FrameState*>(data)->bFailed = true;
}

// The frame's one flag: the rows come bottom-up.
constexpr std::uint32_t kYInvert = 1;

constexpr zwlr_screencopy_frame_v1_listener kFrameListener = {OnBuffer, OnFlags, OnReady, OnFailed};

// Shared memory the compositor writes the frame into; unmapped when the last bitmap over it goes.
struct SharedPixels {
    void* pData = MAP_FAILED;
    std::size_t size = 0;
    ~SharedPixels()
    {
        if (pData != MAP_FAILED)
            munmap(pData, size);
    }
};

bool IsBgrx(std::uint32_t format)
{
    return format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888;
}

bool IsRgbx(std::uint32_t format)
{
    return format == WL_SHM_FORMAT_XBGR8888 || format == WL_SHM_FORMAT_ABGR8888;
}

} // namespace

CWlrScreen::CWlrScreen(std::shared_ptr<CWaylandConnection> connection) : m_connection(std::move(connection)) {}

ScreenSize CWlrScreen::GetScreenSize() const
{
    return {m_connection->GetOutputWidth(), m_connection->GetOutputHeight()};
}

std::unique_ptr<CScreenBitmap> CWlrScreen::Grab(const CRect& rcAsked)
{
    const CWaylandConnection& connection = *m_connection;
    const CRect rc = ClipGrabRect(rcAsked, GetScreenSize());
    if (rc.IsRectEmpty() || !connection.GetScreencopy() || !connection.GetOutput() || !connection.IsUpright())
        return nullptr;
    const auto width = static_cast<std::uint32_t>(rc.Width());
    const auto height = static_cast<std::uint32_t>(rc.Height());

    const WlrCopyPlan plan = PlanWlrCopy(rc, connection.GetWholeScale(), GetScreenSize());

    FrameState state;
    zwlr_screencopy_frame_v1* pFrame =
        plan.bWhole
            ? zwlr_screencopy_manager_v1_capture_output(connection.GetScreencopy(), 0, connection.GetOutput())
            : zwlr_screencopy_manager_v1_capture_output_region(connection.GetScreencopy(), 0, connection.GetOutput(),
                                                               plan.x, plan.y, plan.width, plan.height);
    zwlr_screencopy_frame_v1_add_listener(pFrame, &kFrameListener, &state);
    auto done = [&] {
        zwlr_screencopy_frame_v1_destroy(pFrame);
        return nullptr;
    };
    while (!state.bBufferKnown && !state.bFailed)
        if (wl_display_dispatch(connection.GetDisplay()) < 0)
            return done();
    if (state.bFailed || state.width != plan.pictureWidth || state.height != plan.pictureHeight ||
        state.stride < state.width * 4 || !(IsBgrx(state.format) || IsRgbx(state.format)))
        return done();

    auto pixels = std::make_shared<SharedPixels>();
    pixels->size = std::size_t(state.stride) * state.height;
    const int fd = memfd_create("tilmak-grab", MFD_CLOEXEC);
    if (fd < 0)
        return done();
    if (ftruncate(fd, static_cast<off_t>(pixels->size)) != 0) {
        close(fd);
        return done();
    }
    pixels->pData = mmap(nullptr, pixels->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels->pData == MAP_FAILED) {
        close(fd);
        return done();
    }
    wl_shm_pool* pPool = wl_shm_create_pool(connection.GetShm(), fd, static_cast<std::int32_t>(pixels->size));
    close(fd);
    wl_buffer* pBuffer = wl_shm_pool_create_buffer(pPool, 0, std::int32_t(state.width), std::int32_t(state.height),
                                                   std::int32_t(state.stride), state.format);
    wl_shm_pool_destroy(pPool);
    zwlr_screencopy_frame_v1_copy(pFrame, pBuffer);
    bool bBroken = false;
    while (!state.bReady && !state.bFailed)
        if (wl_display_dispatch(connection.GetDisplay()) < 0) {
            bBroken = true;
            break;
        }
    wl_buffer_destroy(pBuffer);
    zwlr_screencopy_frame_v1_destroy(pFrame);
    if (bBroken || !state.bReady)
        return nullptr;

    // The bitmap is a window onto the picture, which it keeps alive: no copy.
    const std::uint8_t* bits =
        NormalizeWlrPicture(static_cast<std::uint8_t*>(pixels->pData), state.stride, state.height,
                            (state.flags & kYInvert) != 0, IsRgbx(state.format), plan, width, height);
    return std::make_unique<CScreenBitmap>(rc.Width(), rc.Height(), state.stride, bits, std::move(pixels));
}
