// Margins, step lengths and last steps from the region and the map totals; the completion and
// readiness tests.
#include <gtest/gtest.h>

#include "simcapturerig.h"

namespace {

struct GeometryCase {
    const char* name;
    int rw, rh, W, H;
    int mX, mY, sX, sY, lastX, lastY;
};

const GeometryCase kGeometry[] = {
    {"worked example", 800, 600, 2000, 1500, 80, 60, 640, 480, 560, 420},
    {"exact fit gives last step 0", 1000, 700, 1800, 1260, 100, 70, 800, 560, 0, 0},
    {"map narrower than the region", 800, 600, 500, 400, 80, 60, 640, 480, 340, 280},
    {"map narrower than two margins: sign of the dividend", 800, 600, 100, 50, 80, 60, 640, 480, -60, -70},
    {"full-HD region over a large map", 1920, 1080, 20000, 15000, 192, 108, 1536, 864, 1184, 96},
    {"margins truncate", 7, 15, 100, 100, 0, 1, 7, 13, 2, 7},
    {"empty region", 0, 0, 2000, 1500, 0, 0, 0, 0, -1, -1},
};

TEST(CaptureGeometry, MarginsStepsAndLastSteps)
{
    for (const GeometryCase& c : kGeometry) {
        SCOPED_TRACE(c.name);
        CTilmakDoc doc;
        doc.SetRegion(CRect(100, 50, 100 + c.rw, 50 + c.rh));
        doc.SetMapTotal(MapAxis::Width, c.W);
        doc.SetMapTotal(MapAxis::Height, c.H);
        EXPECT_EQ(doc.GetMarginX(), c.mX);
        EXPECT_EQ(doc.GetMarginY(), c.mY);
        EXPECT_EQ(doc.GetStepX(), c.sX);
        EXPECT_EQ(doc.GetStepY(), c.sY);
        EXPECT_EQ(doc.GetLastStepX(), c.lastX);
        EXPECT_EQ(doc.GetLastStepY(), c.lastY);
    }
}

TEST(CaptureGeometry, CaptureCompleteOnlyAtTheStartOrABottomCorner)
{
    struct Case {
        int x, y;
        bool complete;
    };
    const Case cases[] = {
        {0, 0, true},      // nothing captured yet
        {640, 0, false},   // mid-row
        {1200, 0, false},  // right edge, top row
        {0, 480, false},   // left edge, middle row
        {1200, 900, true}, // bottom-right
        {0, 900, true},    // bottom-left
        {640, 900, false}, // bottom row, mid-row
    };
    CTilmakDoc doc;
    doc.SetRegion(CRect(0, 0, 800, 600));
    doc.SetMapTotal(MapAxis::Width, 2000);
    doc.SetMapTotal(MapAxis::Height, 1500);
    for (const Case& c : cases) {
        doc.RestoreWalk(WalkState{c.x, c.y});
        EXPECT_EQ(doc.IsCaptureComplete(), c.complete) << c.x << "," << c.y;
    }
}

TEST(CaptureGeometry, CanStartCaptureNeedsARegionAndBothTotals)
{
    struct Case {
        CRect region;
        int W, H;
        bool ready;
    };
    const Case cases[] = {
        {CRect(0, 0, 800, 600), 2000, 1500, true},
        {CRect(0, 0, 800, 600), -5, 1500, true}, // only 0 counts as no total
        {CRect(0, 0, 800, 600), 0, 1500, false},
        {CRect(0, 0, 800, 600), 2000, 0, false},
        {CRect(800, 0, 800, 600), 2000, 1500, false}, // zero width
        {CRect(0, 600, 800, 0), 2000, 1500, false},   // upside down
    };
    for (const Case& c : cases) {
        CTilmakDoc doc;
        doc.SetRegion(c.region);
        doc.SetMapTotal(MapAxis::Width, c.W);
        doc.SetMapTotal(MapAxis::Height, c.H);
        EXPECT_EQ(doc.CanStartCapture(), c.ready);
    }
}

} // namespace
