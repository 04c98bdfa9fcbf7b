// The tile geometry of a capture, in 64-bit integers: margins, step lengths and last steps from
// a region size and a map total. Neighbouring tiles overlap by two margins; the step length is
// what the map is dragged between them.
#pragma once

#include <cstdint>

namespace capture_geometry {

// A tenth of the region size, computed in double precision and truncated toward zero.
inline std::int64_t Margin(std::int64_t regionSize)
{
    return static_cast<std::int64_t>(static_cast<double>(regionSize) * 0.1);
}

inline std::int64_t StepLength(std::int64_t regionSize)
{
    return regionSize - 2 * Margin(regionSize);
}

// The remainder of (map total - 2 margins) by the step length, with the sign of the dividend;
// -1 for an empty region, whose step length is 0. A region of another size never has a zero step
// (two margins are at most a fifth of it).
inline std::int64_t LastStep(std::int64_t regionSize, std::int64_t mapTotal)
{
    if (regionSize == 0)
        return -1;
    return (mapTotal - 2 * Margin(regionSize)) % StepLength(regionSize);
}

// The tiles a walk takes along one axis to cover the map total: one for a map no larger than the
// region (or an empty region).
inline std::int64_t TilesAlong(std::int64_t regionSize, std::int64_t mapTotal)
{
    const std::int64_t step = StepLength(regionSize);
    if (regionSize <= 0 || mapTotal <= regionSize || step <= 0)
        return 1;
    return 1 + (mapTotal - regionSize + step - 1) / step;
}

} // namespace capture_geometry
