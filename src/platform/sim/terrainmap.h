// CTerrainMapPicture: a picture that looks like a map, for demonstrations and for captures of a
// map such as users capture: land and sea from fractal noise, with shallows, beaches, lowland,
// forest, hills, mountains and snow; rivers that run downhill from the high ground to the sea;
// roads between towns, bridged over rivers; and a grid with a label in every cell (column letters,
// row number: "A1", "B1", ...), so that every stretch of the map, open sea included, can be told
// from every other.
//
// Every pixel is one of the colours given (for each feature the one nearest to what it wants;
// never black, when there is any other), so a capture reduced to those colours keeps every pixel.
// The same size, colours and seed always give the same picture. Drawn once, into memory: four
// bytes a pixel, and as much again while it is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sim/mappicture.h"

class CTerrainMapPicture : public IMapPicture {
public:
    CTerrainMapPicture(std::int64_t width, std::int64_t height, const std::vector<RGBQUAD>& colours,
                       std::uint32_t seed = 1, int gridStep = 250);

    std::int64_t GetWidth() const override { return m_pixels.GetWidth(); }
    std::int64_t GetHeight() const override { return m_pixels.GetHeight(); }
    void ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const override
    {
        m_pixels.ReadRow(x, y, n, out);
    }

    // What the features were drawn in, as 0x00RRGGBB values of the colours given.
    struct Colours {
        std::uint32_t deepSea, sea, shallows, beach, lowland, forest, trees, hills, mountains, snow;
        std::uint32_t river, roadEdge, road, town, grid, labelBack, labelText, wave;
    };
    const Colours& GetColours() const { return m_colours; }
    int GetGridStep() const { return m_gridStep; }
    // The label of the grid cell in column `column` and row `row`, from 0: "A1", ..., "Z1", "AA1".
    static std::string CellLabel(int column, int row);

private:
    CStoredMapPicture m_pixels;
    Colours m_colours{};
    int m_gridStep;
};
