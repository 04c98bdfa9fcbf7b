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
    std::int64_t block;      // side of the squares whose mean colours are compared
    int tolerance;           // per channel, between the means
    std::int64_t disagreeing; // one block in this many may disagree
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
    return {8, 80, 16};
}

// Fewer blocks held than this tell nothing.
constexpr std::int64_t kLeastHeldPixels = 4096;

using Mean = std::array<int, 3>; // red, green, blue

bool Near(const Mean& a, const Mean& b, int tolerance)
{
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
    if (!bits || !mosaic.IsValid())
        return ResumeAgreement::Unknown;

    std::vector<Mean> held; // the mosaic's block means, where it holds the whole block
    std::int64_t disagreeing = 0;
    for (std::int64_t v = v0; v + b <= v1; v += b) {
        for (std::int64_t u = u0; u + b <= u1; u += b) {
            Mean kept{}, shown{};
            bool whole = true;
            for (std::int64_t j = 0; j < b && whole; ++j) {
                const std::uint8_t* row = bits + static_cast<std::size_t>(v + j) * grab.GetStride();
                for (std::int64_t i = 0; i < b; ++i) {
                    const RGBQUAD k = mosaic.GetPixelColor(x + u + i, H - 1 - (y + v + j));
                    if ((k.rgbRed | k.rgbGreen | k.rgbBlue) == 0) {
                        whole = false; // black: nothing pasted there
                        break;
                    }
                    const std::uint8_t* p = row + 4 * (u + i);
                    kept[0] += k.rgbRed;
                    kept[1] += k.rgbGreen;
                    kept[2] += k.rgbBlue;
                    shown[0] += p[2];
                    shown[1] += p[1];
                    shown[2] += p[0];
                }
            }
            if (!whole)
                continue;
            const int n = static_cast<int>(b * b);
            for (int c = 0; c < 3; ++c) {
                kept[c] /= n;
                shown[c] /= n;
            }
            held.push_back(kept);
            if (!Near(kept, shown, cmp.tolerance))
                ++disagreeing;
        }
    }
    const std::int64_t n = static_cast<std::int64_t>(held.size());
    if (n * b * b < kLeastHeldPixels)
        return ResumeAgreement::Unknown;
    // Of one colour, the held part would agree with the map wherever it stood.
    const std::int64_t unlike = std::count_if(held.begin(), held.end(),
                                              [&](const Mean& m) { return !Near(m, held.front(), cmp.tolerance); });
    if (unlike * cmp.disagreeing <= n && disagreeing * cmp.disagreeing <= n)
        return ResumeAgreement::Unknown;
    return disagreeing * cmp.disagreeing <= n ? ResumeAgreement::Agrees : ResumeAgreement::Disagrees;
}
