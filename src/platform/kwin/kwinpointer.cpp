#include "platform/kwin/kwinpointer.h"

#include <algorithm>
#include <thread>

#include <linux/input-event-codes.h>

#include "platform/kwin/kwinfakeinput.h"
#include "platform/wayland/waylandconnection.h"

CKWinPointer::CKWinPointer(std::shared_ptr<CKWinFakeInput> input, std::chrono::milliseconds settle)
    : m_input(std::move(input)), m_settle(settle)
{}

void CKWinPointer::MoveTo(int x, int y)
{
    const CWaylandConnection& connection = *m_input->GetConnection();
    m_input->MoveTo(connection.GetOutputX() + std::clamp(x, 0, std::max(1, connection.GetOutputWidth()) - 1),
                    connection.GetOutputY() + std::clamp(y, 0, std::max(1, connection.GetOutputHeight()) - 1));
    m_hold.Moved();
}

void CKWinPointer::Settle()
{
    m_input->Roundtrip();
    if (m_settle.count() > 0)
        std::this_thread::sleep_for(m_settle);
}

void CKWinPointer::LeftButtonDown()
{
    Settle(); // the move to the press point is taken before the press
    m_input->Button(BTN_LEFT, true);
    Settle(); // and the press before the move that drags
    m_hold.Moved();
}

void CKWinPointer::LeftButtonUp()
{
    // The map pans at its next frame, from where the pointer stands while the button is held: a
    // release that comes with the dragging move would leave it unmoved.
    Settle();
    m_hold.Wait();
    m_input->Button(BTN_LEFT, false);
}

void CKWinPointer::Flush()
{
    m_input->Roundtrip();
}
