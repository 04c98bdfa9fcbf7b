#include "app/panelplacement.h"

#include <algorithm>
#include <cstdint>

CRect PlaceBesideRegion(const CRect& screen, const CRect& region, int width, int height, int gap)
{
    if (screen.IsRectEmpty() || width <= 0 || height <= 0)
        return CRect();
    const std::int64_t w = width, h = height, g = std::max(gap, 0);
    // Along a strip the panel is centred on the region, as far as the screen lets it.
    const auto centred = [](std::int64_t lo, std::int64_t hi, std::int64_t centre, std::int64_t size) {
        return std::clamp(centre - size / 2, lo, hi - size);
    };
    struct Strip {
        std::int64_t left, top, right, bottom;
        bool horizontal; // above or below the region: the panel's height must fit across it
    };
    const Strip strips[] = {
        {screen.left, std::int64_t(region.bottom) + g, screen.right, screen.bottom, true},
        {screen.left, screen.top, screen.right, std::int64_t(region.top) - g, true},
        {std::int64_t(region.right) + g, screen.top, screen.right, screen.bottom, false},
        {screen.left, screen.top, std::int64_t(region.left) - g, screen.bottom, false},
    };
    const Strip* best = nullptr;
    std::int64_t bestSpare = -1;
    for (const Strip& s : strips) {
        const std::int64_t across = s.horizontal ? s.bottom - s.top : s.right - s.left;
        const std::int64_t along = s.horizontal ? s.right - s.left : s.bottom - s.top;
        const std::int64_t spare = across - (s.horizontal ? h : w);
        if (spare < 0 || along < (s.horizontal ? w : h) || spare <= bestSpare)
            continue;
        best = &s;
        bestSpare = spare;
    }
    if (!best)
        return CRect();
    std::int64_t x = 0, y = 0;
    const std::int64_t midX = (std::int64_t(region.left) + region.right) / 2;
    const std::int64_t midY = (std::int64_t(region.top) + region.bottom) / 2;
    if (best->horizontal) {
        x = centred(best->left, best->right, midX, w);
        y = best == &strips[0] ? best->top : best->bottom - h;
    } else {
        y = centred(best->top, best->bottom, midY, h);
        x = best == &strips[2] ? best->left : best->right - w;
    }
    return CRect(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(x + w),
                 static_cast<std::int32_t>(y + h));
}
