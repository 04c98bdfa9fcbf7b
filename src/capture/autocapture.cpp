#include "capture/autocapture.h"

void CAutoCapture::Start(std::uint64_t now, int tiles)
{
    m_nAutoState = AutoCaptureState::Running;
    m_startMs = now;
    m_nStartTiles = tiles;
}

unsigned CAutoCapture::IntervalFor(float delay)
{
    // The product in single precision, as the setting is kept, then cut to whole milliseconds.
    // A negative, absurdly large or unreadable delay would otherwise arm a negative interval or
    // one of years.
    const float ms = delay * 1000.0f;
    if (!(ms > 0.0f))
        return 0;
    if (ms >= static_cast<float>(kMaxAutoCaptureIntervalMs))
        return kMaxAutoCaptureIntervalMs;
    return static_cast<unsigned>(ms);
}

void CAutoCapture::Estimate(CaptureProgress& p, std::uint64_t now) const
{
    if (!IsRunning())
        return;
    p.elapsedMs = now > m_startMs ? now - m_startMs : 0;
    // The first tile of an automatic capture is grabbed as it starts: the pace is that of the
    // tiles after it.
    const int paced = p.tiles - m_nStartTiles - 1;
    if (paced > 0)
        p.remainingMs =
            static_cast<std::int64_t>(p.elapsedMs / static_cast<std::uint64_t>(paced)) * (p.planned - p.tiles);
}
