// CMosaicLevels: reduced copies of a large image, each half the size of the one before (1/2, 1/4,
// ... down to the first that fits a given screen), so a view can draw any part of the image at any
// zoom by reading about as many pixels as it shows. Level k's pixel (i, j) is the image's pixel
// (i * 2^k, j * 2^k), both counted from the top-left corner: a level keeps the image's depth and
// palette indices and leaves nothing out that a screen pixel at that scale would have shown.
//
// The levels follow the image only when told: Update after pixels were written, Clear after the
// image was cleared, Build or Allocate after it was made anew. Matches says whether they belong
// to the image as it is now (same pixels, size and depth). Memory comes from the system only
// when a level's page is first written, so the levels of a black image cost nothing; they take
// at most about a third of the image's bytes, from the same kind of memory an image of that size
// gets (pixelmemory.h). Failures never throw; they leave no levels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/pixelmemory.h"

class CxImage;

// Rows of pixels as the image stores them (1, 4, 8 or 24 bits, most significant bits first),
// row 0 at the top; stride may be negative for rows stored bottom-up.
struct PixelPlane {
    const std::uint8_t* pTop = nullptr;
    std::ptrdiff_t nStride = 0;
    std::int64_t nWidth = 0;
    std::int64_t nHeight = 0;
    std::uint32_t nBpp = 0;

    const std::uint8_t* Row(std::int64_t y) const { return pTop + y * nStride; }
};

// The image itself as a plane, rows from the top.
PixelPlane PlaneOf(const CxImage& image);

class CMosaicLevels {
public:
    CMosaicLevels() = default;
    ~CMosaicLevels();
    CMosaicLevels(const CMosaicLevels&) = delete;
    CMosaicLevels& operator=(const CMosaicLevels&) = delete;

    // Levels for image down to the first that fits fitWidth x fitHeight, computed from its pixels.
    bool Build(const CxImage& image, std::int64_t fitWidth, std::int64_t fitHeight);
    // The same levels, black: for an image that is black wherever no Update will say otherwise.
    bool Allocate(const CxImage& image, std::int64_t fitWidth, std::int64_t fitHeight);
    // Recomputes what the image's pixels [left, right) x [top, bottom) (top-down) reach in every
    // level; the rectangle is clamped to the image.
    void Update(const CxImage& image, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
    // Every level black, as the image is after its Clear(0).
    void Clear();
    // No levels.
    void Reset();

    // The levels were made for this image's pixels, size and depth.
    bool Matches(const CxImage& image) const;
    // The image's pixels moved elsewhere unchanged (CxImage::MoveToFile): the levels still hold
    // for them. Only for levels that matched the image before it moved.
    void Moved(const CxImage& image);
    // Reduced levels held: level 1 (half size) to level GetLevelCount().
    int GetLevelCount() const { return static_cast<int>(m_levels.size()); }
    // Level k, 1 <= k <= GetLevelCount().
    PixelPlane GetLevel(int k) const;
    // Bytes the levels may take once every page is written.
    std::size_t GetBytes() const { return m_bytes; }

    // How many levels an image of w x h gets: halvings until it fits fitWidth x fitHeight.
    static int LevelsFor(std::int64_t w, std::int64_t h, std::int64_t fitWidth, std::int64_t fitHeight);

private:
    struct Level {
        std::size_t offset;
        std::size_t stride;
        std::int64_t width;
        std::int64_t height;
    };
    std::uint8_t* LevelRow(const Level& level, std::int64_t y) const
    {
        return m_bits + level.offset + static_cast<std::size_t>(y) * level.stride;
    }

    PixelBlock m_block;
    std::uint8_t* m_bits = nullptr; // m_block.pBits
    std::size_t m_bytes = 0;
    std::vector<Level> m_levels;
    std::uint32_t m_bpp = 0;
    // What the levels were made for.
    const std::uint8_t* m_pImageBits = nullptr;
    std::int64_t m_imageWidth = 0;
    std::int64_t m_imageHeight = 0;
};
