// The picture a simulated map program shows: a large map, read a row span at a time so that even
// a map of hundreds of millions of pixels needs no memory of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/rgbquad.h"

class IMapPicture {
public:
    virtual ~IMapPicture() = default;
    virtual std::int64_t GetWidth() const = 0;
    virtual std::int64_t GetHeight() const = 0;
    // Writes n pixels of row y (from the top), starting at column x, as 0x00RRGGBB values (the
    // bytes blue, green, red, 0 in memory). The span lies inside the picture.
    virtual void ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const = 0;
    // One pixel, for checks.
    std::uint32_t GetPixel(std::int64_t x, std::int64_t y) const;
};

inline std::uint32_t PackColor(RGBQUAD c)
{
    return std::uint32_t(c.rgbBlue) | (std::uint32_t(c.rgbGreen) << 8) | (std::uint32_t(c.rgbRed) << 16);
}

// A picture held in memory, for small maps that tests draw pixel by pixel.
class CStoredMapPicture : public IMapPicture {
public:
    CStoredMapPicture(std::int64_t width, std::int64_t height, std::uint32_t fill = 0);
    std::int64_t GetWidth() const override { return m_width; }
    std::int64_t GetHeight() const override { return m_height; }
    void ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const override;
    void SetPixel(std::int64_t x, std::int64_t y, std::uint32_t bgrx);

private:
    std::int64_t m_width;
    std::int64_t m_height;
    std::vector<std::uint32_t> m_pixels;
};

// A map drawn from a set of colours: blocks of a few pixels, each block's colour picked by a hash
// of its position, with a one-pixel grid line of another colour every few blocks, like the roads
// and areas of a city map. Any misplaced tile shows. Computed on demand, so any size costs nothing.
class CPatternMapPicture : public IMapPicture {
public:
    // colours: the palette the map is drawn in (copied); blockSize: the side of a flat block.
    CPatternMapPicture(std::int64_t width, std::int64_t height, std::vector<RGBQUAD> colours, std::uint32_t seed = 1,
                       int blockSize = 3);
    std::int64_t GetWidth() const override { return m_width; }
    std::int64_t GetHeight() const override { return m_height; }
    void ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const override;

private:
    std::int64_t m_width;
    std::int64_t m_height;
    std::vector<std::uint32_t> m_colours;
    std::uint32_t m_seed;
    int m_blockSize;
};

// A map of smooth colour gradients, as a shaded relief or a photograph shows them: every pixel
// differs from its neighbours by one level in red (along the rows) or green (along the columns),
// never more than a few levels, and yet no two pixels of the map are alike. Red rises over 256
// columns and falls over the next 256, green does the same over the rows, and blue counts the
// squares of 256 x 256 so that their repeats are told apart; it changes by one level between two
// squares one way and by the number of squares across the other way (6 for a map of 1536, the
// shorter side). Unique up to 255 squares (a map of 4000 x 3800); never black.
class CGradientMapPicture : public IMapPicture {
public:
    CGradientMapPicture(std::int64_t width, std::int64_t height);
    std::int64_t GetWidth() const override { return m_width; }
    std::int64_t GetHeight() const override { return m_height; }
    void ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const override;

private:
    std::int64_t m_width;
    std::int64_t m_height;
    // Blue of square (sx, sy) is 1 + sx * m_blueX + sy * m_blueY.
    std::int64_t m_blueX;
    std::int64_t m_blueY;
};

// Another picture with one rectangle painted over in a single colour: open sea, a featureless
// stretch in which nothing tells one position from another.
class CFlatPatchPicture : public IMapPicture {
public:
    // `inner` is not owned and must outlive this picture; the patch is x0 <= x < x1, y0 <= y < y1.
    CFlatPatchPicture(const IMapPicture* inner, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                      std::uint32_t colour)
        : m_inner(inner), m_x0(x0), m_y0(y0), m_x1(x1), m_y1(y1), m_colour(colour)
    {}
    std::int64_t GetWidth() const override { return m_inner->GetWidth(); }
    std::int64_t GetHeight() const override { return m_inner->GetHeight(); }
    void ReadRow(std::int64_t x, std::int64_t y, std::int64_t n, std::uint32_t* out) const override;

private:
    const IMapPicture* m_inner;
    std::int64_t m_x0, m_y0, m_x1, m_y1;
    std::uint32_t m_colour;
};
