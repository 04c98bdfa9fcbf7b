// Where the progress panel goes: always wholly outside the region and on the screen, in the strip
// with the most room, and nowhere when no strip beside the region holds it.
#include <gtest/gtest.h>

#include "app/panelplacement.h"

namespace {

struct PlacementCase {
    const char* name;
    CRect region;
    CRect expected; // empty: no place
};

constexpr CRect kScreen(0, 0, 1920, 1080);
constexpr int kW = 300, kH = 90, kGap = 8;

bool Overlaps(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

TEST(PanelPlacement, BesideTheRegionInTheStripWithTheMostRoomOrNowhere)
{
    const PlacementCase cases[] = {
        // Room below (480) beats room to the right (520 - 300 = 220 against 480 - 90 = 390).
        {"region top-left", CRect(100, 100, 1400, 600), CRect(600, 608, 900, 698)},
        // Only the strip to the right holds it; centred on the region's height.
        {"right strip", CRect(0, 0, 1600, 1080), CRect(1608, 495, 1908, 585)},
        {"left strip", CRect(400, 0, 1920, 1080), CRect(92, 495, 392, 585)},
        {"top strip", CRect(0, 200, 1920, 1080), CRect(810, 102, 1110, 192)},
        // Centred on the region along the strip, as far as the screen lets it.
        {"kept on the screen", CRect(1700, 1000, 1920, 1080), CRect(1392, 990, 1692, 1080)},
        {"whole screen", CRect(0, 0, 1920, 1080), CRect()},
        // A strip too narrow for the panel with its gap on every side.
        {"thin strips", CRect(250, 60, 1700, 1000), CRect()},
        {"just fits below", CRect(0, 0, 1920, 1080 - kH - kGap), CRect(810, 990, 1110, 1080)},
        {"one pixel short", CRect(0, 0, 1920, 1080 - kH - kGap + 1), CRect()},
        // A region beyond the screen's edge leaves only the strip inside.
        {"region off the bottom", CRect(-50, 300, 2000, 1500), CRect(825, 202, 1125, 292)},
    };
    for (const PlacementCase& k : cases) {
        SCOPED_TRACE(k.name);
        const CRect rc = PlaceBesideRegion(kScreen, k.region, kW, kH, kGap);
        EXPECT_EQ(rc.left, k.expected.left);
        EXPECT_EQ(rc.top, k.expected.top);
        EXPECT_EQ(rc.right, k.expected.right);
        EXPECT_EQ(rc.bottom, k.expected.bottom);
        if (rc.IsRectEmpty())
            continue;
        EXPECT_FALSE(Overlaps(
            rc, CRect(k.region.left - kGap, k.region.top - kGap, k.region.right + kGap, k.region.bottom + kGap)));
        EXPECT_TRUE(rc.left >= kScreen.left && rc.top >= kScreen.top && rc.right <= kScreen.right &&
                    rc.bottom <= kScreen.bottom);
    }
}
