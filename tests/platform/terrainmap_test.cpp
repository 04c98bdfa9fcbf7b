// The map-like picture: every pixel one of the colours it was given and never black, so a capture
// at 8 bits keeps it exactly; sea and land both in it, with rivers, roads and towns; the grid lines
// and a label in every cell, which tell every stretch of the map from every other; the same
// picture again for the same seed.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "imaging/palettes.h"
#include "platform/sim/terrainmap.h"

namespace {

std::vector<RGBQUAD> Palette8()
{
    return std::vector<RGBQUAD>(StandardPalette(8), StandardPalette(8) + StandardPaletteSize(8));
}

std::map<std::uint32_t, std::int64_t> CountColours(const IMapPicture& picture)
{
    std::map<std::uint32_t, std::int64_t> counts;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(picture.GetWidth()));
    for (std::int64_t y = 0; y < picture.GetHeight(); ++y) {
        picture.ReadRow(0, y, picture.GetWidth(), row.data());
        for (std::uint32_t v : row)
            ++counts[v];
    }
    return counts;
}

} // namespace

TEST(TerrainMap, DrawsAMapInThePalettesColours)
{
    const std::vector<RGBQUAD> palette = Palette8();
    std::set<std::uint32_t> allowed;
    for (const RGBQUAD& c : palette)
        allowed.insert(PackColor(c));
    for (std::uint32_t seed : {1u, 5u, 77u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const CTerrainMapPicture map(1500, 1000, palette, seed, 250);
        const CTerrainMapPicture::Colours& k = map.GetColours();
        const std::map<std::uint32_t, std::int64_t> counts = CountColours(map);
        for (const auto& [colour, n] : counts)
            EXPECT_TRUE(allowed.count(colour) && colour != 0) << std::hex << colour;
        auto count = [&](std::initializer_list<std::uint32_t> colours) {
            std::int64_t n = 0;
            for (std::uint32_t c : colours)
                n += counts.count(c) ? counts.at(c) : 0;
            return n;
        };
        const std::int64_t area = 1500 * 1000;
        const std::int64_t sea = count({k.deepSea, k.sea, k.shallows, k.wave});
        EXPECT_GT(sea, area / 4);
        EXPECT_LT(sea, area * 3 / 5);
        EXPECT_GT(count({k.lowland, k.forest, k.trees, k.hills, k.mountains}), area / 4);
        EXPECT_GT(count({k.river}), 1000) << "rivers";
        EXPECT_GT(count({k.road}), 1000) << "roads";
        EXPECT_GT(count({k.town}), 2 * 14 * 14) << "towns";
        // Features of their own colours, each told apart from the others.
        const std::set<std::uint32_t> features = {k.sea,  k.beach, k.lowland, k.forest,    k.river,
                                                  k.road, k.town,  k.grid,    k.labelBack, k.labelText};
        EXPECT_EQ(features.size(), 10u);
    }
}

TEST(TerrainMap, GridLinesAndALabelInEveryCell)
{
    const CTerrainMapPicture map(1100, 600, Palette8(), 3, 250);
    const std::uint32_t grid = map.GetColours().grid;
    for (std::int64_t y = 0; y < 600; y += 3)
        for (std::int64_t x : {0, 250, 500, 750, 1000})
            ASSERT_EQ(map.GetPixel(x, y), grid) << x << "," << y;
    for (std::int64_t x = 0; x < 1100; x += 3)
        for (std::int64_t y : {0, 250, 500})
            ASSERT_EQ(map.GetPixel(x, y), grid) << x << "," << y;
    // Labels: the ink of the label's first glyph where its dots are, row by row of cells.
    const std::uint32_t ink = map.GetColours().labelText, back = map.GetColours().labelBack;
    for (std::int64_t row = 0; row < 3; ++row)
        for (std::int64_t column = 0; column < 5; ++column) {
            const std::int64_t x0 = column * 250 + 4, y0 = row * 250 + 4;
            EXPECT_EQ(map.GetPixel(x0, y0), back);
            // Every letter has ink in its glyph's first column, dot row 3 (scale 2, inset 2).
            EXPECT_EQ(map.GetPixel(x0 + 4, y0 + 2 + 3 * 2), ink) << column << "," << row;
        }
    EXPECT_EQ(CTerrainMapPicture::CellLabel(0, 0), "A1");
    EXPECT_EQ(CTerrainMapPicture::CellLabel(25, 9), "Z10");
    EXPECT_EQ(CTerrainMapPicture::CellLabel(26, 0), "AA1");
    EXPECT_EQ(CTerrainMapPicture::CellLabel(27, 1), "AB2");
}

TEST(TerrainMap, TheSameSeedGivesTheSamePicture)
{
    const CTerrainMapPicture a(700, 500, Palette8(), 9), b(700, 500, Palette8(), 9), c(700, 500, Palette8(), 10);
    std::vector<std::uint32_t> ra(700), rb(700), rc(700);
    bool differs = false;
    for (std::int64_t y = 0; y < 500; ++y) {
        a.ReadRow(0, y, 700, ra.data());
        b.ReadRow(0, y, 700, rb.data());
        c.ReadRow(0, y, 700, rc.data());
        ASSERT_EQ(ra, rb) << "row " << y;
        differs = differs || ra != rc;
    }
    EXPECT_TRUE(differs);
}
