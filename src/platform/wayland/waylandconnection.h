// CWaylandConnection: one connection to the Wayland compositor of the session, with the globals
// the capture uses bound once: shared memory, the first output with its size, the seat, and the
// compositor's own screen-copy and virtual-pointer managers where it offers them (wlroots
// compositors such as sway do; others keep them to themselves). Screen grabs and pointer drags
// share the connection; every request is answered before the call that made it returns, so the
// connection needs no event loop of its own.
// The output has two sizes once it is scaled: its pixels (the frames a grab copies) and the
// compositor's coordinates, where windows and the pointer stand (the pixels divided by the scale,
// which may be fractional: 1.5 shows 3 pixels for every 2 units).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_shm;
struct wl_output;
struct wl_seat;
struct zwlr_screencopy_manager_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

class CWaylandConnection {
public:
    // Connects to the compositor named by WAYLAND_DISPLAY (in XDG_RUNTIME_DIR) and binds what it
    // offers; null when there is no compositor (pError says why: a marked text, not yet translated).
    static std::shared_ptr<CWaylandConnection> Open(std::string* pError = nullptr);

    ~CWaylandConnection();
    CWaylandConnection(const CWaylandConnection&) = delete;
    CWaylandConnection& operator=(const CWaylandConnection&) = delete;

    wl_display* GetDisplay() const { return m_pDisplay; }
    wl_shm* GetShm() const { return m_pShm; }
    wl_output* GetOutput() const { return m_pOutput; }
    wl_seat* GetSeat() const { return m_pSeat; }
    zwlr_screencopy_manager_v1* GetScreencopy() const { return m_pScreencopy; }
    zwlr_virtual_pointer_manager_v1* GetVirtualPointer() const { return m_pVirtualPointer; }
    // Whether a virtual pointer can be tied to the output, its positions then being fractions of
    // that output alone rather than of the space of all outputs.
    bool CanTiePointerToOutput() const { return m_virtualPointerVersion >= 2; }

    // The first output's size in its pixels, as it stands (turned by its transform): the size of
    // the pictures a grab takes, in which the program measures the screen.
    std::int32_t GetOutputWidth() const;
    std::int32_t GetOutputHeight() const;
    // The same in the compositor's coordinates, in which grab rectangles are asked for.
    std::int32_t GetLogicalWidth() const;
    std::int32_t GetLogicalHeight() const;
    // The whole factor from the compositor's coordinates to pixels (1 on an output not scaled),
    // or 0 when the output's scale is fractional.
    std::int32_t GetWholeScale() const;
    // Whether the output stands as its pixels lie (not turned or mirrored).
    bool IsUpright() const { return m_transform == 0; }
    // Where the first output stands in the compositor's space of all outputs.
    std::int32_t GetOutputX() const { return m_x; }
    std::int32_t GetOutputY() const { return m_y; }

    // Sends what is queued and waits until the compositor has handled it and its answers have
    // been dispatched. False when the connection has broken.
    bool Roundtrip();

    // Callbacks of the registry and the output; not for callers.
    struct Listener;

private:
    CWaylandConnection() = default;

    wl_display* m_pDisplay = nullptr;
    wl_registry* m_pRegistry = nullptr;
    wl_shm* m_pShm = nullptr;
    wl_output* m_pOutput = nullptr;
    wl_seat* m_pSeat = nullptr;
    zwlr_screencopy_manager_v1* m_pScreencopy = nullptr;
    zwlr_virtual_pointer_manager_v1* m_pVirtualPointer = nullptr;
    std::uint32_t m_virtualPointerVersion = 0;
    zxdg_output_manager_v1* m_pXdgOutputs = nullptr;
    zxdg_output_v1* m_pXdgOutput = nullptr;
    std::int32_t m_logicalWidth = 0; // 0: the compositor does not say
    std::int32_t m_logicalHeight = 0;
    std::int32_t m_modeWidth = 0;
    std::int32_t m_modeHeight = 0;
    std::int32_t m_scale = 1;
    std::int32_t m_transform = 0;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
};

// The toolkit's Wayland platform plugin where a Wayland compositor answers, so that a message box
// can be shown there; null where none does.
const char* WaylandMessagePlatform();
