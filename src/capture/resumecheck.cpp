#include "capture/resumecheck.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "capture/overlapcheck.h"
#include "imaging/ximage.h"
#include "platform/screen.h"

namespace {

// How the comparison is made at a depth.
struct Comparison {
    std::int64_t block;       // side of the squares whose mean colours are compared
    int tolerance;            // per channel, between the means
    std::int64_t disagreeing; // one block in this many may disagree
    bool grey = false;        // lightness only
};

// Error diffusion spreads each pixel's error over its neighbours: over 8 x 8 pixels it leaves the
// mean within about what one pixel may be off, which is larger the coarser the palette.
Comparison ComparisonFor(std::uint32_t bpp)
{
    if (bpp >= 24)
        return {1, kOverlapChannelTolerance, kOverlapDisagreeingShare};
    if (bpp >= 8)
        return {8, 24, 16};
    if (bpp >= 4)
        return {8, 48, 16};
    // Two colours keep only how light the map is: compared as grey, over larger blocks.
    return {8, 40, 16, true};
}

// Fewer blocks held than this tell nothing.
constexpr std::int64_t kLeastHeldPixels = 4096;

using Mean = std::array<int, 3>; // red, green, blue

int Lightness(const Mean& m)
{
    return (m[0] * 299 + m[1] * 587 + m[2] * 114) / 1000;
}

bool Near(const Mean& a, const Mean& b, int tolerance, bool grey)
{
    if (grey)
        return std::abs(Lightness(a) - Lightness(b)) <= tolerance;
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance)
            return false;
    return true;
}

} // namespace

ResumeAgreement CompareWithMosaic(const CxImage& mosaic, const CScreenBitmap& grab, std::int64_t x, std::int64_t y)
{
    const std::int64_t W = mosaic.GetWidth(), H = mosaic.GetHeight();
    const Comparison cmp = ComparisonFor(mosaic.GetBpp());
    const std::int64_t b = cmp.block;
    // The tile's part inside the mosaic, in tile pixels.
    const std::int64_t u0 = std::max<std::int64_t>(0, -x), v0 = std::max<std::int64_t>(0, -y);
    const std::int64_t u1 = std::min(grab.GetWidth(), W - x), v1 = std::min(grab.GetHeight(), H - y);
    const std::uint8_t* bits = grab.GetBits();
    if (!bits || !mosaic.IsValid() || u1 - u0 < b || v1 - v0 < b)
        return ResumeAgreement::Unknown;

    // Each block's mean colours, and whether the mosaic has anything but black in it.
    const std::int64_t nx = (u1 - u0) / b, ny = (v1 - v0) / b;
    struct Block {
        Mean kept{};
        Mean shown{};
        bool inked = false;
    };
    std::vector<Block> blocks(static_cast<std::size_t>(nx * ny));
    for (std::int64_t by = 0; by < ny; ++by) {
        for (std::int64_t bx = 0; bx < nx; ++bx) {
            Block& blk = blocks[static_cast<std::size_t>(by * nx + bx)];
            const std::int64_t u = u0 + bx * b, v = v0 + by * b;
            for (std::int64_t j = 0; j < b; ++j) {
                const std::uint8_t* row = bits + static_cast<std::size_t>(v + j) * grab.GetStride();
                for (std::int64_t i = 0; i < b; ++i) {
                    const RGBQUAD k = mosaic.GetPixelColor(x + u + i, H - 1 - (y + v + j));
                    const std::uint8_t* p = row + 4 * (u + i);
                    blk.inked = blk.inked || (k.rgbRed | k.rgbGreen | k.rgbBlue) != 0;
                    blk.kept[0] += k.rgbRed;
                    blk.kept[1] += k.rgbGreen;
                    blk.kept[2] += k.rgbBlue;
                    blk.shown[0] += p[2];
                    blk.shown[1] += p[1];
                    blk.shown[2] += p[0];
                }
            }
            for (int c = 0; c < 3; ++c) {
                blk.kept[c] /= static_cast<int>(b * b);
                blk.shown[c] /= static_cast<int>(b * b);
            }
        }
    }
    // Black is never pasted, so the mosaic holds a block for sure only inside what was pasted:
    // it and every block around it show something (dithering at 1 bit makes black pixels within
    // any held block; a block the edge of a paste crosses has a neighbour of black only).
    const auto inked = [&](std::int64_t bx, std::int64_t by) {
        return bx >= 0 && by >= 0 && bx < nx && by < ny && blocks[static_cast<std::size_t>(by * nx + bx)].inked;
    };
    std::vector<Mean> held;
    std::int64_t disagreeing = 0;
    for (std::int64_t by = 0; by < ny; ++by) {
        for (std::int64_t bx = 0; bx < nx; ++bx) {
            bool inside = true;
            for (std::int64_t dy = -1; dy <= 1 && inside; ++dy)
                for (std::int64_t dx = -1; dx <= 1 && inside; ++dx)
                    inside = inked(bx + dx, by + dy);
            if (!inside)
                continue;
            const Block& blk = blocks[static_cast<std::size_t>(by * nx + bx)];
            held.push_back(blk.kept);
            if (!Near(blk.kept, blk.shown, cmp.tolerance, cmp.grey))
                ++disagreeing;
        }
    }
    const std::int64_t n = static_cast<std::int64_t>(held.size());
    if (n * b * b < kLeastHeldPixels)
        return ResumeAgreement::Unknown;
    // Of one colour, the held part would agree with the map wherever it stood.
    const std::int64_t unlike = std::count_if(
        held.begin(), held.end(), [&](const Mean& m) { return !Near(m, held.front(), cmp.tolerance, cmp.grey); });
    if (unlike * cmp.disagreeing <= n && disagreeing * cmp.disagreeing <= n)
        return ResumeAgreement::Unknown;
    return disagreeing * cmp.disagreeing <= n ? ResumeAgreement::Agrees : ResumeAgreement::Disagrees;
}
