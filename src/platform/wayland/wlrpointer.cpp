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
    // Tied to the output, a position is a fraction of that output, wherever it stands among
    // others; untied, of the space of all outputs, which is the output's alone only when it is
    // the only one.
    zwlr_virtual_pointer_manager_v1* pManager = m_connection->GetVirtualPointer();
    if (pManager && m_connection->CanTiePointerToOutput())
        m_pPointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer_with_output(
            pManager, m_connection->GetSeat(), m_connection->GetOutput());
    else if (pManager)
        m_pPointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pManager, m_connection->GetSeat());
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
    // An absolute position is a fraction of the extent: the output's size in pixels makes each
    // pixel one step, which the compositor maps to a point of its own coordinates (at scale 2,
    // pixel 301 is 150.5, and sway keeps the fraction).
    const auto w = static_cast<std::uint32_t>(std::max(1, m_connection->GetOutputWidth()));
    const auto h = static_cast<std::uint32_t>(std::max(1, m_connection->GetOutputHeight()));
    const auto px = static_cast<std::uint32_t>(std::clamp<int>(x, 0, int(w) - 1));
    const auto py = static_cast<std::uint32_t>(std::clamp<int>(y, 0, int(h) - 1));
    zwlr_virtual_pointer_v1_motion_absolute(m_pPointer, NowMs(), px, py, w, h);
    zwlr_virtual_pointer_v1_frame(m_pPointer);
    wl_display_flush(m_connection->GetDisplay());
    m_hold.Moved();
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
    m_hold.Moved();
}

void CWlrPointer::LeftButtonUp()
{
    // Wayland programs commonly pan at their next frame, from where the pointer stands while the
    // button is held: a release that comes with the dragging move would leave the map unmoved.
    Settle();
    m_hold.Wait();
    Button(false);
}

void CWlrPointer::Flush()
{
    m_connection->Roundtrip();
}
