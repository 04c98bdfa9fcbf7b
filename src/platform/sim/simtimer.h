// CSimTimer: the main window's one-shot timers for tests and benchmarks. Nothing fires on its
// own: the test lets time pass with FireNext, which delivers the earliest pending tick to the
// handler (normally the application's message filter), as the event loop would.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/mainwindowtimer.h"

class CSimTimer : public IMainWindowTimer, public IClock {
public:
    using Handler = std::function<void(int id)>;

    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    void SetTimer(int id, unsigned elapseMs) override;
    void KillTimer(int id) override;

    bool IsArmed(int id) const;
    // The interval timer id was last armed with; 0 when it never was.
    unsigned GetLastInterval(int id) const;
    int GetArmCount() const { return m_armCount; }
    int GetPendingCount() const { return static_cast<int>(m_pending.size()); }
    // Milliseconds of simulated time passed.
    std::uint64_t GetNow() const { return m_now; }
    std::uint64_t NowMs() const override { return m_now; }

    // Moves time to the earliest pending tick, disarms it and delivers it. False when none is
    // pending.
    bool FireNext();
    // Fires ticks until none is pending or maxTicks have fired; returns how many fired.
    int RunUntilIdle(int maxTicks = 1000000);

private:
    struct Pending {
        int id;
        std::uint64_t due;
        std::uint64_t order;
    };
    std::vector<Pending> m_pending;
    std::vector<std::pair<int, unsigned>> m_lastInterval;
    Handler m_handler;
    std::uint64_t m_now = 0;
    std::uint64_t m_order = 0;
    int m_armCount = 0;
};
