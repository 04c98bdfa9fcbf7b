// The pixels two grabs share at a shift, as the overlap check and its search see them: a grab's
// rows, the shift, the rectangle of `after` that `before` covers at it, and the share of it that
// may disagree. Internal to the overlap check (overlapcheck.cpp, overlapsearch.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "capture/overlapcheck.h"
#include "platform/screen.h"

namespace overlap {

// The colour bytes of a pixel; the fourth byte of a grab may hold anything.
inline constexpr std::uint32_t kColourMask = 0x00FFFFFF;

struct Grab {
    const std::uint8_t* bits = nullptr;
    std::int64_t w = 0;
    std::int64_t h = 0;
    std::size_t stride = 0;
    const std::uint32_t* Row(std::int64_t y) const
    {
        return reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::size_t>(y) * stride);
    }
};

inline Grab View(const CScreenBitmap& b)
{
    return Grab{b.GetBits(), b.GetWidth(), b.GetHeight(), b.GetStride()};
}

struct Shift {
    std::int64_t dx = 0;
    std::int64_t dy = 0;
    bool operator==(const Shift&) const = default;
};

// A rectangle of `after`, half-open.
struct Area {
    std::int64_t u0, u1, v0, v1;
    std::int64_t Width() const { return u1 - u0; }
    std::int64_t Height() const { return v1 - v0; }
    std::int64_t Pixels() const { return Width() * Height(); }
};

// The pixels of a w x h `after` that a grab of the same size shows at shift s.
inline Area OverlapArea(std::int64_t w, std::int64_t h, Shift s)
{
    Area a{std::max<std::int64_t>(0, -s.dx), std::min(w, w - s.dx), std::max<std::int64_t>(0, -s.dy),
           std::min(h, h - s.dy)};
    a.u1 = std::max(a.u1, a.u0);
    a.v1 = std::max(a.v1, a.v0);
    return a;
}

// How many pixels of an overlap may disagree while it still agrees.
inline std::int64_t Allowed(const Area& a)
{
    return a.Pixels() / kOverlapDisagreeingShare;
}

} // namespace overlap
