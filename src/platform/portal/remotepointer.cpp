#include "platform/portal/remotepointer.h"

#include <thread>

#include <linux/input-event-codes.h>

#include "platform/portal/pipewireframes.h"
#include "platform/portal/remoteinput.h"

CRemotePointer::CRemotePointer(IRemoteInput* pInput, std::shared_ptr<CPipeWireFrames> frames,
                               std::chrono::milliseconds settle, double scaleX, double scaleY)
    : m_pInput(pInput), m_frames(std::move(frames)), m_settle(settle), m_scaleX(scaleX), m_scaleY(scaleY),
      m_created(std::chrono::steady_clock::now())
{}

void CRemotePointer::MoveTo(int px, int py)
{
    // The middle of the pixel, so that a scaled position still lands inside it.
    const double x = m_scaleX == 1.0 ? px : (px + 0.5) * m_scaleX;
    const double y = m_scaleY == 1.0 ? py : (py + 0.5) * m_scaleY;
    if (!m_bPrimed) {
        // The compositor adds the session's pointer device a while after the session starts, and
        // may drop the device's first event while it joins the seat: the first move waits for
        // the device and goes twice.
        m_bPrimed = true;
        std::this_thread::sleep_until(m_created + kDeviceReady);
        m_pInput->PointerMotionAbsolute(x, y);
        std::this_thread::sleep_for(kDeviceWait);
    }
    m_pInput->PointerMotionAbsolute(x, y);
    m_hold.Moved();
}

void CRemotePointer::Settle() const
{
    if (m_settle.count() > 0)
        std::this_thread::sleep_for(m_settle);
}

void CRemotePointer::LeftButtonDown()
{
    Settle();
    m_pInput->PointerButton(BTN_LEFT, true);
    Settle();
    m_hold.Moved();
}

void CRemotePointer::LeftButtonUp()
{
    Settle();
    m_hold.Wait();
    m_pInput->PointerButton(BTN_LEFT, false);
    if (m_frames)
        m_frames->NoteInput(kFrameWait);
    Settle();
}
