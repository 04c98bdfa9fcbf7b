// CAutoCapture: whether the automatic capture runs, how long its timer waits between a drag and
// the next grab, and how far it has come: the time since it began and, from the pace of its tiles
// so far, the time it still needs.
#pragma once

#include <cstdint>

#include "capture/captureprogress.h"

// The automatic-capture timer never waits longer than an hour, whatever the settings file says.
constexpr unsigned kMaxAutoCaptureIntervalMs = 3600000;

// Automatic capture m_nAutoState.
enum class AutoCaptureState {
    Running = 1,
    Stopped = 2,
};

class CAutoCapture {
public:
    AutoCaptureState GetState() const { return m_nAutoState; }
    bool IsRunning() const { return m_nAutoState == AutoCaptureState::Running; }
    // It starts at time now, with tiles grabbed before it.
    void Start(std::uint64_t now, int tiles);
    void Stop() { m_nAutoState = AutoCaptureState::Stopped; }

    // The interval the timer is armed with for a delay of `delay` seconds: in milliseconds,
    // truncated, kept within 0 .. kMaxAutoCaptureIntervalMs.
    static unsigned IntervalFor(float delay);
    // While it runs, the elapsed and remaining times of p at time now, from p's tiles and planned
    // tiles.
    void Estimate(CaptureProgress& p, std::uint64_t now) const;

private:
    AutoCaptureState m_nAutoState = AutoCaptureState::Stopped;
    std::uint64_t m_startMs = 0; // when it began
    int m_nStartTiles = 0;       // and the tiles grabbed before it
};
