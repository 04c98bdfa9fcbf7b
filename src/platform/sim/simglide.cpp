#include "platform/sim/simglide.h"

#include <algorithm>
#include <cmath>

void CGlideTracker::Press(std::uint64_t nowMs, int x, int y)
{
    m_samples.clear();
    m_samples.push_back(Sample{nowMs, x, y});
}

void CGlideTracker::Move(std::uint64_t nowMs, int x, int y)
{
    if (!m_samples.empty())
        m_samples.push_back(Sample{nowMs, x, y});
}

CGlideTracker::Vector CGlideTracker::Release(const GlideLaw& law, std::uint64_t nowMs) const
{
    if (m_samples.empty())
        return {};
    const Sample& last = m_samples.back();
    const auto along = [](double dx, double dy, double length) {
        const double d = std::hypot(dx, dy);
        return d > 0 ? Vector{dx / d * length, dy / d * length} : Vector{};
    };
    if (law.everyDrag > 0) {
        const Sample& first = m_samples.front();
        return along(last.x - first.x, last.y - first.y, double(law.everyDrag));
    }
    // Where the pointer was when the window began: the last sample by then, or the press.
    Sample from = m_samples.front();
    for (const Sample& s : m_samples)
        if (s.t + law.windowMs <= nowMs)
            from = s;
    const double dx = last.x - from.x, dy = last.y - from.y;
    const double speed = std::hypot(dx, dy) / std::max(1u, law.windowMs);
    if (speed <= law.leastSpeed)
        return {};
    return along(dx, dy, (speed - law.leastSpeed) * law.lengthPerSpeed * law.scale);
}

double CGlideTracker::Progress(const GlideLaw& law, std::uint64_t elapsedMs)
{
    if (law.durationMs == 0 || elapsedMs >= law.durationMs)
        return 1.0;
    const double rest = 1.0 - double(elapsedMs) / double(law.durationMs);
    return 1.0 - rest * rest * rest;
}
