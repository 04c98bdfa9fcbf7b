// CReleaseHold: what a pointer needs to hold the button still at a drag's end (IPointer's
// SetReleaseHold): the hold, and when the drag last moved, from which the hold is counted.
#pragma once

#include <chrono>
#include <thread>

class CReleaseHold {
public:
    void Set(std::chrono::milliseconds hold) { m_hold = hold; }
    std::chrono::milliseconds Get() const { return m_hold; }
    // The drag moved (or pressed) now, as the window system has it.
    void Moved() { m_lastMove = std::chrono::steady_clock::now(); }
    // Returns once the pointer has been still for the hold since the drag last moved.
    void Wait() const
    {
        if (m_hold.count() > 0)
            std::this_thread::sleep_until(m_lastMove + m_hold);
    }

private:
    std::chrono::milliseconds m_hold{0};
    std::chrono::steady_clock::time_point m_lastMove;
};
