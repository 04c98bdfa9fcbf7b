// Whole automatic captures of a map of smooth colour gradients, whose neighbouring pixels differ by
// a level or two, never by more than a map program's redraw noise, while every pixel is unique:
// every seam is checked, exactly, and totals typed 40 pixels larger than the map are corrected
// tile by tile into the exact map, as on a detailed map.
#include <gtest/gtest.h>

#include "simcapturerig.h"

namespace {

TEST(SmoothCapture, EverySeamIsCheckedAndTotalsTooLargeAreCorrected)
{
    constexpr int W = 2000, H = 1500;
    struct Case {
        const char* name;
        int typedW, typedH;
        std::vector<std::pair<int, int>> offsets; // of the corrected tiles, in order
    };
    const Case cases[] = {
        {"the map's own totals", W, H, {}},
        {"40 pixels too wide", W + 40, H, {{-40, 0}}},
        {"40 pixels too wide and too high", W + 40, H + 40, {{-40, 0}, {0, -40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRig rig(std::make_unique<CGradientMapPicture>(W, H), CRect(60, 40, 860, 640), 24);
        rig.SettleOn();
        rig.SetMapSize(c.typedW, c.typedH);
        ASSERT_EQ(rig.OpenStartPage(), MosaicState::Ready);
        rig.AutoCapture();
        ASSERT_TRUE(rig.doc.IsCaptureComplete());

        std::int64_t wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                wrong += MosaicPixel(rig.doc.GetImage(), x, y) != rig.picture->GetPixel(x, y);
        EXPECT_EQ(wrong, 0);

        const CaptureReport& report = rig.doc.GetReport();
        EXPECT_EQ(report.Count(SeamCheck::Unverified), 0);
        EXPECT_EQ(report.Count(SeamCheck::Failed), 0);
        EXPECT_EQ(report.Count(SeamCheck::First), 1);
        std::vector<std::pair<int, int>> offsets;
        for (const TileRecord& t : report.GetTiles()) {
            if (t.check == SeamCheck::Corrected)
                offsets.emplace_back(t.offsetX, t.offsetY);
            EXPECT_LE(t.x + t.width, W);
            EXPECT_LE(t.y + t.height, H);
        }
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_EQ(report.Count(SeamCheck::Verified) + report.Count(SeamCheck::Corrected) + 1,
                  static_cast<int>(report.GetTiles().size()));
    }
}

} // namespace
