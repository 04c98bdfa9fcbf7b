// Measuring how far the map moved between two grabs: the drag that did what it should, drags that
// went astray by a little or a lot in either axis, a lost drag, featureless and repeating bands,
// redraw noise and things that cover part of the map.
#include <gtest/gtest.h>

#include <functional>

#include "capture/overlapcheck.h"
#include "simcapturerig.h"

namespace {

// A w x h grab of `pic` with its top-left at picture pixel (x, y); `touch` may change it.
std::unique_ptr<CScreenBitmap> GrabAt(const IMapPicture& pic, std::int64_t x, std::int64_t y, std::int64_t w,
                                      std::int64_t h,
                                      const std::function<void(std::int64_t, std::int64_t, std::uint32_t&)>& touch = {})
{
    auto bmp = CScreenBitmap::Allocate(w, h);
    for (std::int64_t j = 0; j < h; ++j) {
        auto* row = reinterpret_cast<std::uint32_t*>(bmp->GetRow(j));
        pic.ReadRow(x, y + j, w, row);
        if (touch)
            for (std::int64_t i = 0; i < w; ++i)
                touch(i, j, row[i]);
    }
    return bmp;
}

constexpr std::int64_t kW = 400, kH = 300;   // region
constexpr std::int64_t kMX = 40, kMY = 30;   // margins
constexpr std::int64_t kSX = 320, kSY = 240; // steps

struct Shift {
    std::int64_t x, y;
};

TEST(Overlap, ExpectedMovedOrLost)
{
    const CPatternMapPicture map(3000, 2000, MapColours(8), 9);
    struct Case {
        const char* name;
        Shift expect; // what the drag should have done
        Shift real;   // what the map did
        OverlapVerdict verdict;
    };
    const Case cases[] = {
        {"right as planned", {kSX, 0}, {kSX, 0}, OverlapVerdict::Verified},
        {"left as planned", {-kSX, 0}, {-kSX, 0}, OverlapVerdict::Verified},
        {"down as planned", {0, kSY}, {0, kSY}, OverlapVerdict::Verified},
        {"short last step right", {57, 0}, {57, 0}, OverlapVerdict::Verified},
        {"right, a pixel too far", {kSX, 0}, {kSX + 1, 0}, OverlapVerdict::Moved},
        {"right, a pixel short", {kSX, 0}, {kSX - 1, 0}, OverlapVerdict::Moved},
        {"right, 5 too far and 5 up", {kSX, 0}, {kSX + 5, -5}, OverlapVerdict::Moved},
        {"left, 37 short and 29 down", {-kSX, 0}, {-kSX + 37, 29}, OverlapVerdict::Moved},
        {"down, 30 too far", {0, kSY}, {0, kSY + 30}, OverlapVerdict::Moved},
        {"down, a margin aside", {0, kSY}, {kMX, kSY}, OverlapVerdict::Moved},
        {"right, stopped at the map's edge after 100", {kSX, 0}, {100, 0}, OverlapVerdict::Moved},
        {"right, lost", {kSX, 0}, {0, 0}, OverlapVerdict::NoMovement},
        {"down, lost", {0, kSY}, {0, 0}, OverlapVerdict::NoMovement},
        {"right, astray beyond the margin", {kSX, 0}, {kSX + kMX + 5, 0}, OverlapVerdict::NoMatch},
        {"right, astray beyond the margin across", {kSX, 0}, {kSX, kMY + 3}, OverlapVerdict::NoMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t x0 = 1000, y0 = 800;
        auto before = GrabAt(map, x0, y0, kW, kH);
        auto after = GrabAt(map, x0 + c.real.x, y0 + c.real.y, kW, kH);
        const OverlapResult r = MeasureOverlap(*before, *after, c.expect.x, c.expect.y, kMX, kMY);
        EXPECT_EQ(r.verdict, c.verdict) << OverlapVerdictName(r.verdict);
        if (c.verdict == OverlapVerdict::NoMatch) {
            EXPECT_EQ(r.dx, c.expect.x);
            EXPECT_EQ(r.dy, c.expect.y);
        } else {
            EXPECT_EQ(r.dx, c.real.x);
            EXPECT_EQ(r.dy, c.real.y);
            EXPECT_EQ(r.disagreeing, 0);
        }
    }
}

TEST(Overlap, FeaturelessOrRepeatingBandsCannotBeChecked)
{
    // Open sea: one colour everywhere, with or without a coastline elsewhere in the grab.
    const CStoredMapPicture sea(2000, 1000, 0x003060C0);
    CStoredMapPicture coast(2000, 1000, 0x003060C0);
    for (std::int64_t y = 0; y < 1000; ++y)
        for (std::int64_t x = 0; x < 120; ++x)
            coast.SetPixel(x, y, std::uint32_t(0x00208020 + ((x * 7 + y * 13) % 5) * 0x010101));
    // Only horizontal roads: nothing tells one column from the next.
    CStoredMapPicture roads(2000, 1000, 0x00F0F0F0);
    for (std::int64_t y = 0; y < 1000; y += 17)
        for (std::int64_t x = 0; x < 2000; ++x)
            roads.SetPixel(x, y, 0x00404040);
    struct Case {
        const char* name;
        const IMapPicture* pic;
        Shift real;
    };
    const Case cases[] = {
        {"sea, as planned", &sea, {kSX, 0}},
        {"sea, slipped", &sea, {kSX + 3, 0}},
        {"coast left behind, the shared band is sea", &coast, {kSX, 0}},
        {"horizontal roads, slipped sideways", &roads, {kSX + 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = GrabAt(*c.pic, 0, 100, kW, kH);
        auto after = GrabAt(*c.pic, c.real.x, 100 + c.real.y, kW, kH);
        const OverlapResult r = MeasureOverlap(*before, *after, kSX, 0, kMX, kMY);
        EXPECT_EQ(r.verdict, OverlapVerdict::Ambiguous) << OverlapVerdictName(r.verdict);
        EXPECT_EQ(r.dx, kSX); // the drag is what remains to trust
        EXPECT_EQ(r.dy, 0);
    }
}

TEST(Overlap, ToleratesRedrawNoiseAndSmallMarksButNotAnotherPicture)
{
    const CPatternMapPicture map(3000, 2000, MapColours(8), 4);
    const auto noise = [](int amplitude) {
        return [amplitude](std::int64_t i, std::int64_t j, std::uint32_t& p) {
            const int d = int((i * 31 + j * 17) % (2 * amplitude + 1)) - amplitude;
            std::uint32_t out = 0;
            for (int s = 0; s < 24; s += 8)
                out |= std::uint32_t(std::clamp(int((p >> s) & 0xFF) + d, 0, 255)) << s;
            p = out;
        };
    };
    // A w x h box of one colour at (x, y) of the grab.
    const auto box = [](std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
        return [=](std::int64_t i, std::int64_t j, std::uint32_t& p) {
            if (i >= x && i < x + w && j >= y && j < y + h)
                p = 0x00FFFFE0;
        };
    };
    struct Case {
        const char* name;
        std::function<void(std::int64_t, std::int64_t, std::uint32_t&)> touch;
        Shift real;
        OverlapVerdict verdict;
        bool someDisagree;
    };
    const Case cases[] = {
        {"noise within the tolerance", noise(kOverlapChannelTolerance), {kSX, 0}, OverlapVerdict::Verified, false},
        {"noise within the tolerance, slipped",
         noise(kOverlapChannelTolerance),
         {kSX + 2, 1},
         OverlapVerdict::Moved,
         false},
        {"a caret in the shared band", box(20, 100, 2, 14), {kSX, 0}, OverlapVerdict::Verified, true},
        {"a caret in the shared band, slipped", box(20, 100, 2, 14), {kSX - 4, 0}, OverlapVerdict::Moved, true},
        {"a tooltip over the shared band", box(10, 100, 60, 30), {kSX, 0}, OverlapVerdict::NoMatch, false},
        {"noise beyond the tolerance", noise(4 * kOverlapChannelTolerance), {kSX, 0}, OverlapVerdict::NoMatch, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = GrabAt(map, 500, 500, kW, kH);
        auto after = GrabAt(map, 500 + c.real.x, 500 + c.real.y, kW, kH, c.touch);
        const OverlapResult r = MeasureOverlap(*before, *after, kSX, 0, kMX, kMY);
        EXPECT_EQ(r.verdict, c.verdict) << OverlapVerdictName(r.verdict);
        if (c.verdict != OverlapVerdict::NoMatch) {
            EXPECT_EQ(r.dx, c.real.x);
            EXPECT_EQ(r.dy, c.real.y);
        }
        EXPECT_EQ(r.disagreeing > 0, c.someDisagree);
    }
}

TEST(Overlap, GrabsThatCannotBeCompared)
{
    const CPatternMapPicture map(1000, 1000, MapColours(8), 2);
    auto a = GrabAt(map, 0, 0, kW, kH);
    auto narrower = GrabAt(map, 0, 0, kW - 1, kH);
    EXPECT_EQ(MeasureOverlap(*a, *narrower, kSX, 0, kMX, kMY).verdict, OverlapVerdict::NoMatch);
    EXPECT_EQ(MeasureOverlap(*a, *a, kW, 0, kMX, kMY).verdict, OverlapVerdict::NoMatch); // nothing shared
    EXPECT_FALSE(GrabsAgree(*a, *narrower));
}

TEST(Overlap, StillnessIsAgreementWithoutShift)
{
    const CPatternMapPicture map(1000, 1000, MapColours(8), 2);
    auto a = GrabAt(map, 10, 10, kW, kH);
    auto same = GrabAt(map, 10, 10, kW, kH);
    auto moved = GrabAt(map, 11, 10, kW, kH);
    auto blank = GrabAt(map, 10, 10, kW, kH, [](std::int64_t, std::int64_t, std::uint32_t& p) { p = 0x00FFFFFF; });
    // The unused byte of a grab may hold anything.
    auto unusedSet = GrabAt(map, 10, 10, kW, kH, [](std::int64_t, std::int64_t, std::uint32_t& p) { p |= 0xFF000000; });
    EXPECT_TRUE(GrabsAgree(*a, *same));
    EXPECT_TRUE(GrabsAgree(*a, *unusedSet));
    EXPECT_FALSE(GrabsAgree(*a, *moved));
    EXPECT_FALSE(GrabsAgree(*a, *blank));
    EXPECT_EQ(MeasureOverlap(*a, *unusedSet, 0, 0, kMX, kMY).verdict, OverlapVerdict::Verified);
}

} // namespace
