#include "platform/wayland/wlrframe.h"

#include <cstring>
#include <memory>
#include <utility>

WlrCopyPlan PlanWlrCopy(const CRect& rc, std::int32_t k, ScreenSize output)
{
    WlrCopyPlan plan;
    if (k > 0) {
        plan.x = rc.left / k; // the rectangle lies on the output: no edge is negative
        plan.y = rc.top / k;
        plan.width = (rc.right + k - 1) / k - plan.x;
        plan.height = (rc.bottom + k - 1) / k - plan.y;
        plan.pictureWidth = static_cast<std::uint32_t>(plan.width * k);
        plan.pictureHeight = static_cast<std::uint32_t>(plan.height * k);
        plan.left = static_cast<std::uint32_t>(rc.left - plan.x * k);
        plan.top = static_cast<std::uint32_t>(rc.top - plan.y * k);
    } else {
        plan.bWhole = true;
        plan.pictureWidth = static_cast<std::uint32_t>(output.cx);
        plan.pictureHeight = static_cast<std::uint32_t>(output.cy);
        plan.left = static_cast<std::uint32_t>(rc.left);
        plan.top = static_cast<std::uint32_t>(rc.top);
    }
    return plan;
}

const std::uint8_t* NormalizeWlrPicture(std::uint8_t* bits, std::size_t stride, std::uint32_t pictureHeight,
                                        bool bBottomUp, bool bRgbx, const WlrCopyPlan& plan, std::uint32_t width,
                                        std::uint32_t height)
{
    // Bottom-up, the grab's rows fill a band ending pictureHeight - top rows from the start:
    // reversed within the band, they read top-down from its first row.
    std::uint8_t* first = bits + std::size_t(bBottomUp ? pictureHeight - plan.top - height : plan.top) * stride;
    if (bBottomUp) {
        std::unique_ptr<std::uint8_t[]> row(new std::uint8_t[stride]);
        for (std::uint32_t y = 0; y < height / 2; ++y) {
            std::uint8_t* a = first + y * stride;
            std::uint8_t* b = first + (height - 1 - y) * stride;
            std::memcpy(row.get(), a, stride);
            std::memcpy(a, b, stride);
            std::memcpy(b, row.get(), stride);
        }
    }
    first += std::size_t(plan.left) * 4;
    if (bRgbx) {
        for (std::uint32_t y = 0; y < height; ++y) {
            std::uint8_t* p = first + y * stride;
            for (std::uint32_t x = 0; x < width; ++x, p += 4)
                std::swap(p[0], p[2]);
        }
    }
    return first;
}
