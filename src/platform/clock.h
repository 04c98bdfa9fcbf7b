// IClock: a monotonic clock in milliseconds, for waiting until the map program has finished
// redrawing. The running program uses the system's steady clock; tests use the simulated timer's
// time, so that waiting costs them nothing.
#pragma once

#include <cstdint>

class IClock {
public:
    virtual ~IClock() = default;
    virtual std::uint64_t NowMs() const = 0;
};

// The system's steady clock.
class CSteadyClock : public IClock {
public:
    std::uint64_t NowMs() const override;
};
