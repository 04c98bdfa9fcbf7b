// CRect: a screen rectangle of four signed 32-bit coordinates, right and bottom exclusive. The
// capture region is one; it is empty when right <= left or bottom <= top.
#pragma once

#include <cstdint>

struct CRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
        : left(l), top(t), right(r), bottom(b)
    {}

    // Widths and heights in 64 bits: the difference of two 32-bit coordinates may not fit in 32.
    constexpr std::int64_t Width() const { return std::int64_t(right) - left; }
    constexpr std::int64_t Height() const { return std::int64_t(bottom) - top; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }

    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};
