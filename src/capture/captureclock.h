// CCaptureClock: the time the capture waits by. Where the platform gives a clock, its time;
// where it gives none, the intervals the capture has armed its timers with, added up as they are
// armed, so that settle limits and progress estimates still count something like time.
#pragma once

#include <cstdint>

#include "platform/clock.h"

class CCaptureClock : public IClock {
public:
    // The platform's clock, or null to count.
    void SetSource(const IClock* pSource) { m_pSource = pSource; }
    std::uint64_t NowMs() const override { return m_pSource ? m_pSource->NowMs() : m_nCounted; }
    // A timer was armed for ms: without a clock, that much time is taken to pass.
    void Waited(std::uint64_t ms)
    {
        if (!m_pSource)
            m_nCounted += ms;
    }

private:
    const IClock* m_pSource = nullptr;
    std::uint64_t m_nCounted = 0;
};
