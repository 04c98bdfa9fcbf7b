// IMainWindowTimer: the one-shot timers of the main window. The capture document arms the
// automatic-capture timer with it and the application's message filter stops it; a tick comes
// back to the application as a timer message with the timer's id.
#pragma once

class IMainWindowTimer {
public:
    virtual ~IMainWindowTimer() = default;

    // Arms timer id to fire once after elapseMs milliseconds (0: as soon as possible); arming it
    // again replaces the pending tick, so at most one is ever pending per id.
    virtual void SetTimer(int id, unsigned elapseMs) = 0;
    // Stops timer id; harmless when it is not armed.
    virtual void KillTimer(int id) = 0;
};
