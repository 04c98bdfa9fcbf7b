// CWlrPointer: drags another program's map on a wlroots compositor through its virtual-pointer
// protocol: the compositor takes our motions and button events as those of a pointer device of
// its seat, at positions in the output's pixels at any scale (as fractions of the output's pixel
// size, which the compositor maps onto the output in its own coordinates), and hands them to the
// window underneath as if the user moved the mouse. As with the X11 pointer, each side of the
// press waits until the compositor has taken the events and then a moment more, so that the map
// program never folds the move to the press point and the dragging move into one; and so does the
// release, since Wayland programs commonly move their picture only when they next draw, while the
// button is still held; that pause is part of a hold asked for with SetReleaseHold.
#pragma once

#include <chrono>
#include <memory>

#include "platform/pointer.h"
#include "platform/releasehold.h"

class CWaylandConnection;
struct zwlr_virtual_pointer_v1;

class CWlrPointer : public IPointer {
public:
    static constexpr std::chrono::milliseconds kDefaultSettle{50};

    // The connection must offer the virtual-pointer manager.
    explicit CWlrPointer(std::shared_ptr<CWaylandConnection> connection,
                         std::chrono::milliseconds settle = kDefaultSettle);
    ~CWlrPointer() override;
    CWlrPointer(const CWlrPointer&) = delete;
    CWlrPointer& operator=(const CWlrPointer&) = delete;

    void MoveTo(int x, int y) override;
    void LeftButtonDown() override;
    void LeftButtonUp() override;
    // Screen-copy grabs leave the pointer out by request: nothing to hide.
    void ShowPointer(bool) override {}
    void Flush() override;
    void SetReleaseHold(std::chrono::milliseconds hold) override { m_hold.Set(hold); }

private:
    void Button(bool bDown);
    void Settle();

    std::shared_ptr<CWaylandConnection> m_connection;
    std::chrono::milliseconds m_settle;
    zwlr_virtual_pointer_v1* m_pPointer = nullptr;
    CReleaseHold m_hold;
};
