// Where a grab lies in the wlroots screen copy's picture, at any scale, and the picture's rows
// turned into the grab's: bottom-up rows (as GPU renderers give them) and red-first pixels, with
// the grab cut out of a larger picture.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/wlrframe.h"

TEST(WlrFrame, AGrabAsksForTheSmallestRectangleOfUnitsOverItsPixels)
{
    struct Case {
        CRect rc;
        std::int32_t scale;
        WlrCopyPlan plan;
    };
    const Case cases[] = {
        {CRect(10, 20, 30, 40), 1, {false, 10, 20, 20, 20, 20, 20, 0, 0}},
        {CRect(101, 37, 102, 38), 2, {false, 50, 18, 1, 1, 2, 2, 1, 1}},
        {CRect(100, 36, 101, 37), 2, {false, 50, 18, 1, 1, 2, 2, 0, 0}},
        {CRect(0, 0, 1600, 1000), 2, {false, 0, 0, 800, 500, 1600, 1000, 0, 0}},
        {CRect(4, 5, 10, 11), 3, {false, 1, 1, 3, 3, 9, 9, 1, 2}},
        // A fractional scale: the whole output, the grab at its own place in it.
        {CRect(7, 5, 400, 301), 0, {true, 0, 0, 0, 0, 1500, 960, 7, 5}},
    };
    for (const Case& c : cases) {
        const WlrCopyPlan plan = PlanWlrCopy(c.rc, c.scale, ScreenSize{1500, 960});
        EXPECT_EQ(plan.bWhole, c.plan.bWhole) << c.rc.left;
        EXPECT_EQ(plan.x, c.plan.x) << c.rc.left;
        EXPECT_EQ(plan.y, c.plan.y) << c.rc.left;
        EXPECT_EQ(plan.width, c.plan.width) << c.rc.left;
        EXPECT_EQ(plan.height, c.plan.height) << c.rc.left;
        EXPECT_EQ(plan.pictureWidth, c.plan.pictureWidth) << c.rc.left;
        EXPECT_EQ(plan.pictureHeight, c.plan.pictureHeight) << c.rc.left;
        EXPECT_EQ(plan.left, c.plan.left) << c.rc.left;
        EXPECT_EQ(plan.top, c.plan.top) << c.rc.left;
    }

    // Every span of pixels at scales 1 to 3: the units asked for cover it, with less than one
    // unit to spare on either side.
    for (std::int32_t k = 1; k <= 3; ++k)
        for (std::int32_t a = 0; a < 10; ++a)
            for (std::int32_t b = a + 1; b <= 12; ++b) {
                const WlrCopyPlan plan = PlanWlrCopy(CRect(a, a, b, b), k, ScreenSize{12, 12});
                const std::int64_t first = std::int64_t(plan.x) * k, end = std::int64_t(plan.x + plan.width) * k;
                EXPECT_TRUE(first <= a && a < first + k && end >= b && end < b + k) << k << ":" << a << "-" << b;
                EXPECT_EQ(first + plan.left, a);
                EXPECT_EQ(plan.pictureWidth, std::uint32_t(end - first));
            }
}

TEST(WlrFrame, ThePicturesRowsBecomeTheGrabsTopDownBlueFirst)
{
    // A picture 5 pixels wide and 7 rows high, rows padded to 24 bytes; pixel (x, y) is blue x,
    // green y, red 100 + x + y as the program lays it out.
    constexpr std::uint32_t kW = 5, kH = 7;
    constexpr std::size_t kStride = 24;
    auto expected = [](std::uint32_t x, std::uint32_t y) {
        return std::vector<std::uint8_t>{std::uint8_t(x), std::uint8_t(y), std::uint8_t(100 + x + y)};
    };
    struct Case {
        bool bBottomUp, bRgbx;
        std::uint32_t left, top, width, height;
    };
    const Case cases[] = {
        {false, false, 1, 2, 3, 3}, {true, false, 1, 2, 3, 3}, {false, true, 1, 2, 3, 3}, {true, true, 1, 2, 3, 3},
        {true, false, 0, 0, 5, 7},  {true, true, 2, 6, 2, 1},  {true, false, 0, 1, 5, 4}, {true, false, 4, 0, 1, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> picture(kStride * kH, 0xEE);
        for (std::uint32_t y = 0; y < kH; ++y)
            for (std::uint32_t x = 0; x < kW; ++x) {
                const std::vector<std::uint8_t> p = expected(x, y);
                std::uint8_t* q = picture.data() + (c.bBottomUp ? kH - 1 - y : y) * kStride + x * 4;
                q[0] = c.bRgbx ? p[2] : p[0];
                q[1] = p[1];
                q[2] = c.bRgbx ? p[0] : p[2];
                q[3] = 0xFF;
            }
        WlrCopyPlan plan;
        plan.left = c.left;
        plan.top = c.top;
        const std::uint8_t* bits =
            NormalizeWlrPicture(picture.data(), kStride, kH, c.bBottomUp, c.bRgbx, plan, c.width, c.height);
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x) {
                const std::uint8_t* q = bits + y * kStride + x * 4;
                EXPECT_EQ(std::vector<std::uint8_t>(q, q + 3), expected(c.left + x, c.top + y))
                    << "bottom-up " << c.bBottomUp << " red first " << c.bRgbx << " at " << x << "," << y << " of "
                    << c.left << "," << c.top << " " << c.width << "x" << c.height;
            }
    }
}
