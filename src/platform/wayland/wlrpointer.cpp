#include "platform/wayland/wlrpointer.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include "platform/wayland/waylandconnection.h"
#include "virtualpointer-client-protocol.h"

namespace {

// Input events carry a time in milliseconds of an unspecified base; the monotonic clock is what
// real devices use.
std::uint32_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

} // namespace

CWlrPointer::CWlrPointer(std::shared_ptr<CWaylandConnection> connection, std::chrono::milliseconds settle)
    : m_connection(std::move(connection)), m_settle(settle)
{
    if (m_connection->GetVirtualPointer())
        m_pPointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_connection->GetVirtualPointer(),
                                                                            m_connection->GetSeat());
}

CWlrPointer::~CWlrPointer()
{
    if (m_pPointer) {
        zwlr_virtual_pointer_v1_destroy(m_pPointer);
        wl_display_flush(m_connection->GetDisplay());
    }
}

void CWlrPointer::MoveTo(int x, int y)
{
    if (!m_pPointer)
        return;
    // An absolute position is a fraction of the extent: the output's size gives whole pixels.
    const auto w = static_cast<std::uint32_t>(std::max(1, m_connection->GetOutputWidth()));
    const auto h = static_cast<std::uint32_t>(std::max(1, m_connection->GetOutputHeight()));
    const auto px = static_cast<std::uint32_t>(std::clamp<int>(x, 0, int(w) - 1));
    const auto py = static_cast<std::uint32_t>(std::clamp<int>(y, 0, int(h) - 1));
    zwlr_virtual_pointer_v1_motion_absolute(m_pPointer, NowMs(), px, py, w, h);
    zwlr_virtual_pointer_v1_frame(m_pPointer);
    wl_display_flush(m_connection->GetDisplay());
}

void CWlrPointer::Button(bool bDown)
{
    if (!m_pPointer)
        return;
    zwlr_virtual_pointer_v1_button(m_pPointer, NowMs(), BTN_LEFT,
                                   bDown ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(m_pPointer);
    wl_display_flush(m_connection->GetDisplay());
}

void CWlrPointer::Settle()
{
    m_connection->Roundtrip();
    if (m_settle.count() > 0)
        std::this_thread::sleep_for(m_settle);
}

void CWlrPointer::LeftButtonDown()
{
    Settle(); // the move to the press point is taken before the press
    Button(true);
    Settle(); // and the press before the move that drags
}

void CWlrPointer::LeftButtonUp()
{
    // Wayland programs commonly pan at their next frame, from where the pointer stands while the
    // button is held: a release that comes with the dragging move would leave the map unmoved.
    Settle();
    Button(false);
}

void CWlrPointer::Flush()
{
    m_connection->Roundtrip();
}
