// Measuring how far the map moved between two grabs: the drag that did what it should, drags that
// went astray by a little or a lot in either axis, a lost drag, featureless and repeating bands,
// redraw noise and things that cover part of the map.
#include <gtest/gtest.h>

#include <functional>
#include <string>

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

// The maps a drag is checked on: one of small blocks in a few dozen colours (a city map), and one of
// smooth gradients whose neighbouring pixels differ by a level or two, none by more than the noise
// a redraw may add, while every pixel is unique (a shaded relief, a photograph).
struct MapCase {
    const char* name;
    std::function<std::unique_ptr<IMapPicture>()> make;
    // Whether a drag astray beyond the searched window may also give Ambiguous rather than
    // NoMatch: on smooth gradients a shift a few pixels off agrees within the noise a redraw may
    // add, though not uniquely, and whether the search looks at one depends on where the map
    // went. The seam stays unchecked either way.
    bool astrayAmbiguous;
};

const MapCase kMaps[] = {
    {"detailed", [] { return std::make_unique<CPatternMapPicture>(3000, 1536, MapColours(8), 9); }, false},
    {"smooth gradients", [] { return std::make_unique<CGradientMapPicture>(3000, 1536); }, true},
};

TEST(Overlap, ExpectedMovedOrLost)
{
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
        {"down, a pixel aside", {0, kSY}, {1, kSY}, OverlapVerdict::Moved},
        {"right, 5 too far and 5 up", {kSX, 0}, {kSX + 5, -5}, OverlapVerdict::Moved},
        {"left, 37 short and 29 down", {-kSX, 0}, {-kSX + 37, 29}, OverlapVerdict::Moved},
        {"down, 30 too far", {0, kSY}, {0, kSY + 30}, OverlapVerdict::Moved},
        {"down, a margin aside", {0, kSY}, {kMX, kSY}, OverlapVerdict::Moved},
        {"right, the map ends 40 short", {kSX, 0}, {kSX - 40, 0}, OverlapVerdict::Moved},
        {"right, stopped at the map's edge after 100", {kSX, 0}, {100, 0}, OverlapVerdict::Moved},
        {"right, lost", {kSX, 0}, {0, 0}, OverlapVerdict::NoMovement},
        {"down, lost", {0, kSY}, {0, 0}, OverlapVerdict::NoMovement},
        {"right, astray beyond the margin", {kSX, 0}, {kSX + kMX + 5, 0}, OverlapVerdict::NoMatch},
        {"right, astray beyond the margin across", {kSX, 0}, {kSX, kMY + 3}, OverlapVerdict::NoMatch},
    };
    for (const MapCase& m : kMaps) {
        const std::unique_ptr<IMapPicture> map = m.make();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m.name) + ": " + c.name);
            const std::int64_t x0 = 1000, y0 = 800;
            auto before = GrabAt(*map, x0, y0, kW, kH);
            auto after = GrabAt(*map, x0 + c.real.x, y0 + c.real.y, kW, kH);
            const OverlapResult r = MeasureOverlap(*before, *after, c.expect.x, c.expect.y, kMX, kMY);
            if (c.verdict == OverlapVerdict::NoMatch && m.astrayAmbiguous && r.verdict == OverlapVerdict::Ambiguous)
                SUCCEED();
            else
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
    const CGradientMapPicture smooth(3000, 1536);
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
        const IMapPicture* pic;
        std::function<void(std::int64_t, std::int64_t, std::uint32_t&)> touch;
        Shift real;
        OverlapVerdict verdict;
        bool someDisagree;
    };
    const Case cases[] = {
        {"noise within the tolerance",
         &map,
         noise(kOverlapChannelTolerance),
         {kSX, 0},
         OverlapVerdict::Verified,
         false},
        {"noise within the tolerance, slipped",
         &map,
         noise(kOverlapChannelTolerance),
         {kSX + 2, 1},
         OverlapVerdict::Moved,
         false},
        {"a caret in the shared band", &map, box(20, 100, 2, 14), {kSX, 0}, OverlapVerdict::Verified, true},
        {"a caret in the shared band, slipped", &map, box(20, 100, 2, 14), {kSX - 4, 0}, OverlapVerdict::Moved, true},
        {"a caret over smooth gradients, slipped",
         &smooth,
         box(20, 100, 2, 14),
         {kSX - 4, 0},
         OverlapVerdict::Moved,
         true},
        {"a tooltip over the shared band", &map, box(10, 100, 60, 30), {kSX, 0}, OverlapVerdict::NoMatch, false},
        {"noise beyond the tolerance",
         &map,
         noise(4 * kOverlapChannelTolerance),
         {kSX, 0},
         OverlapVerdict::NoMatch,
         false},
        // Noise as large as the tolerance still leaves a shift a pixel off disagreeing in places
        // (a level of gradient and the largest noise), so the one that agrees is measured; noise
        // of two levels covers a level of gradient everywhere, and no shift can be told from its
        // neighbours.
        {"smooth gradients with noise within the tolerance, slipped",
         &smooth,
         noise(kOverlapChannelTolerance),
         {kSX + 2, 1},
         OverlapVerdict::Moved,
         false},
        {"smooth gradients with a little noise", &smooth, noise(2), {kSX, 0}, OverlapVerdict::Ambiguous, false},
        {"smooth gradients with a little noise, slipped",
         &smooth,
         noise(2),
         {kSX + 2, 1},
         OverlapVerdict::Ambiguous,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = GrabAt(*c.pic, 500, 500, kW, kH);
        auto after = GrabAt(*c.pic, 500 + c.real.x, 500 + c.real.y, kW, kH, c.touch);
        const OverlapResult r = MeasureOverlap(*before, *after, kSX, 0, kMX, kMY);
        EXPECT_EQ(r.verdict, c.verdict) << OverlapVerdictName(r.verdict);
        if (c.verdict != OverlapVerdict::NoMatch && c.verdict != OverlapVerdict::Ambiguous) {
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

namespace {

// What FindOverlap should say of a shift the map really made, against the step planned.
OverlapVerdict FoundVerdict(Shift real, Shift planned)
{
    if (real.x == planned.x && real.y == planned.y)
        return OverlapVerdict::Verified;
    return real.x == 0 && real.y == 0 ? OverlapVerdict::NoMovement : OverlapVerdict::Moved;
}

} // namespace

// A map that went on moving after a drag, anywhere it still overlaps the grab before: every shift
// of a grid over the whole range, odd ones included (the reduced copies the search starts from
// see them between two of their pixels), on a detailed map and on smooth gradients.
TEST(FindOverlap, FindsEveryShiftThatLeavesAnOverlap)
{
    const std::int64_t least = LeastFoundOverlap(kW, kH);
    ASSERT_GT(least, 0);
    ASSERT_LE(least, kMX);
    for (const MapCase& m : kMaps) {
        const std::unique_ptr<IMapPicture> map = m.make();
        const std::int64_t x0 = 1000, y0 = 700;
        auto before = GrabAt(*map, x0, y0, kW, kH);
        std::vector<Shift> shifts;
        for (std::int64_t dy = -(kH - least); dy <= kH - least; dy += 41)
            for (std::int64_t dx = -(kW - least); dx <= kW - least; dx += 37)
                shifts.push_back({dx, dy});
        // The narrowest overlaps found, at each side, and the plain cases.
        for (const Shift s : {Shift{kW - least, 0}, Shift{-(kW - least), 3}, Shift{5, kH - least},
                              Shift{-2, -(kH - least)}, Shift{kSX, 0}, Shift{0, 0}})
            shifts.push_back(s);
        for (const Shift s : shifts) {
            SCOPED_TRACE(std::string(m.name) + ": " + std::to_string(s.x) + "," + std::to_string(s.y));
            auto after = GrabAt(*map, x0 + s.x, y0 + s.y, kW, kH);
            const OverlapResult r = FindOverlap(*before, *after, kSX, 0);
            ASSERT_EQ(r.verdict, FoundVerdict(s, {kSX, 0})) << OverlapVerdictName(r.verdict);
            ASSERT_EQ(r.dx, s.x);
            ASSERT_EQ(r.dy, s.y);
            ASSERT_EQ(r.disagreeing, 0);
        }
    }
}

// A map program that redraws with noise: no run of pixels agrees exactly, so the search goes by the
// reduced copies, which need a broader overlap (half the grab) to tell the shift.
TEST(FindOverlap, FindsTheShiftOfANoisyRedraw)
{
    const std::unique_ptr<IMapPicture> map = kMaps[0].make();
    const auto noise = [](std::int64_t i, std::int64_t j, std::uint32_t& p) {
        const int d = int((i * 31 + j * 17) % 9) - 4;
        std::uint32_t out = 0;
        for (int s = 0; s < 24; s += 8)
            out |= std::uint32_t(std::clamp(int((p >> s) & 0xFF) + d, 0, 255)) << s;
        p = out;
    };
    const std::int64_t x0 = 1000, y0 = 700;
    auto before = GrabAt(*map, x0, y0, kW, kH);
    for (std::int64_t dy = -kH / 2; dy <= kH / 2; dy += 29)
        for (std::int64_t dx = -kW / 2; dx <= kW / 2; dx += 31) {
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
            auto after = GrabAt(*map, x0 + dx, y0 + dy, kW, kH, noise);
            const OverlapResult r = FindOverlap(*before, *after, kSX, 0);
            ASSERT_EQ(r.verdict, FoundVerdict({dx, dy}, {kSX, 0})) << OverlapVerdictName(r.verdict);
            ASSERT_EQ(r.dx, dx);
            ASSERT_EQ(r.dy, dy);
        }
}

TEST(FindOverlap, SaysWhenNothingOverlapsOrTheOverlapCannotTell)
{
    const CPatternMapPicture map(3000, 2000, MapColours(8), 4);
    const CPatternMapPicture other(3000, 2000, MapColours(8), 5);
    const CStoredMapPicture sea(3000, 2000, 0x003060C0);
    // A grid of thin lines every 17 pixels both ways: every 17th shift looks the same.
    CStoredMapPicture grid(3000, 2000, 0x00F0F0F0);
    for (std::int64_t y = 0; y < 2000; ++y)
        for (std::int64_t x = 0; x < 3000; ++x)
            if (x % 17 == 0 || y % 17 == 0)
                grid.SetPixel(x, y, 0x00404040);
    const std::int64_t least = LeastFoundOverlap(kW, kH);
    struct Case {
        const char* name;
        const IMapPicture* pic;
        const IMapPicture* afterPic;
        Shift real;
        OverlapVerdict verdict;
    };
    const Case cases[] = {
        {"a whole grab along", &map, &map, {kW, 0}, OverlapVerdict::NoOverlap},
        {"more than a whole grab, aslant", &map, &map, {kW + 260, 90}, OverlapVerdict::NoOverlap},
        {"a whole grab up", &map, &map, {-30, -kH}, OverlapVerdict::NoOverlap},
        {"an overlap thinner than can be found", &map, &map, {kW - least / 2, 0}, OverlapVerdict::NoOverlap},
        {"another picture", &map, &other, {kSX, 0}, OverlapVerdict::NoOverlap},
        {"open sea", &sea, &sea, {kSX + 70, 20}, OverlapVerdict::Ambiguous},
        {"a grid that repeats", &grid, &grid, {kSX + 70, 20}, OverlapVerdict::Ambiguous},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = GrabAt(*c.pic, 1000, 700, kW, kH);
        auto after = GrabAt(*c.afterPic, 1000 + c.real.x, 700 + c.real.y, kW, kH);
        const OverlapResult r = FindOverlap(*before, *after, kSX, 0);
        EXPECT_EQ(r.verdict, c.verdict) << OverlapVerdictName(r.verdict) << " " << r.dx << "," << r.dy;
        EXPECT_EQ(r.dx, kSX); // the drag is what remains to trust
        EXPECT_EQ(r.dy, 0);
    }
    auto a = GrabAt(map, 0, 0, kW, kH);
    auto narrower = GrabAt(map, 0, 0, kW - 1, kH);
    EXPECT_EQ(FindOverlap(*a, *narrower, kSX, 0).verdict, OverlapVerdict::NoMatch);
}

// Screen-sized grabs, a map that redraws with noise, and an overlap that is mostly sea: found
// exactly wherever the map went.
TEST(FindOverlap, ScreenSizedNoisyAndMostlyFeatureless)
{
    constexpr std::int64_t W = 1920, H = 1080, step = 1536;
    const CPatternMapPicture map(6000, 4000, MapColours(8), 6);
    const CGradientMapPicture smooth(4000, 3000);
    // Sea with one island, a 300-pixel disc of the detailed map, at (2500, 1500).
    CStoredMapPicture island(5000, 3000, 0x003060C0);
    for (std::int64_t y = 1350; y < 1650; ++y)
        for (std::int64_t x = 2350; x < 2650; ++x)
            if ((x - 2500) * (x - 2500) + (y - 1500) * (y - 1500) < 150 * 150)
                island.SetPixel(x, y, map.GetPixel(x, y));
    const auto noise = [](std::int64_t i, std::int64_t j, std::uint32_t& p) {
        const int d = int((i * 31 + j * 17) % 9) - 4;
        std::uint32_t out = 0;
        for (int s = 0; s < 24; s += 8)
            out |= std::uint32_t(std::clamp(int((p >> s) & 0xFF) + d, 0, 255)) << s;
        p = out;
    };
    struct Case {
        const char* name;
        const IMapPicture* pic;
        Shift at; // of the grab before
        Shift real;
        bool noisy;
    };
    const Case cases[] = {
        {"detailed, glided a region on", &map, {500, 500}, {step + 300, 17}, false},
        {"detailed, back up and left", &map, {2500, 2000}, {-1201, -777}, false},
        {"detailed, the narrowest overlap", &map, {500, 500}, {W - LeastFoundOverlap(W, H), -3}, false},
        {"smooth gradients, glided on", &smooth, {200, 300}, {step + 250, 9}, false},
        {"smooth gradients, aslant", &smooth, {1900, 1700}, {-923, -611}, false},
        {"noisy redraw, glided on", &map, {500, 500}, {step + 111, -40}, true},
        {"sea with an island in the overlap", &island, {1000, 1000}, {1100, 150}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = GrabAt(*c.pic, c.at.x, c.at.y, W, H);
        auto after = GrabAt(*c.pic, c.at.x + c.real.x, c.at.y + c.real.y, W, H,
                            c.noisy ? std::function<void(std::int64_t, std::int64_t, std::uint32_t&)>(noise) : nullptr);
        const OverlapResult r = FindOverlap(*before, *after, step, 0);
        EXPECT_EQ(r.verdict, OverlapVerdict::Moved) << OverlapVerdictName(r.verdict);
        EXPECT_EQ(r.dx, c.real.x);
        EXPECT_EQ(r.dy, c.real.y);
    }
}
