#include "platform/sim/simhovercontrols.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kButton = 0x00303030;
constexpr std::uint32_t kGlyph = 0x00F0F0F0;
constexpr std::uint32_t kTrack = 0x00C8C8C8;
constexpr std::uint32_t kThumb = 0x00606060;
// The buttons' distance from the window's edges (or from a scroll bar).
constexpr std::int64_t kInset = 12;

struct Painter {
    const CRect& window;
    const CRect& clip;
    std::uint32_t* out;
    int alpha;

    // Blends `colour` over the rectangle (x0, y0)-(x1, y1) of the window, half-open.
    void Fill(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint32_t colour) const
    {
        const std::int64_t sx0 = std::max<std::int64_t>(window.left + x0, std::max(clip.left, window.left));
        const std::int64_t sx1 = std::min<std::int64_t>(window.left + x1, std::min(clip.right, window.right));
        const std::int64_t sy0 = std::max<std::int64_t>(window.top + y0, std::max(clip.top, window.top));
        const std::int64_t sy1 = std::min<std::int64_t>(window.top + y1, std::min(clip.bottom, window.bottom));
        for (std::int64_t sy = sy0; sy < sy1; ++sy) {
            std::uint32_t* row = out + static_cast<std::size_t>((sy - clip.top) * clip.Width());
            for (std::int64_t sx = sx0; sx < sx1; ++sx)
                row[sx - clip.left] = Blend(row[sx - clip.left], colour);
        }
    }

    std::uint32_t Blend(std::uint32_t under, std::uint32_t over) const
    {
        std::uint32_t r = 0;
        for (int s = 0; s < 24; s += 8) {
            const std::uint32_t a = (under >> s) & 0xFF, b = (over >> s) & 0xFF;
            r |= ((b * std::uint32_t(alpha) + a * std::uint32_t(256 - alpha) + 128) >> 8) << s;
        }
        return r;
    }

    // A button with its glyph, a square a third of its side, in the middle.
    void Button(std::int64_t x, std::int64_t y, std::int64_t size) const
    {
        Fill(x, y, x + size, y + size, kButton);
        const std::int64_t g = size / 3;
        Fill(x + g, y + g, x + size - g, y + size - g, kGlyph);
    }
};

} // namespace

int HoverControlsAlpha(const HoverControls& controls, std::uint64_t sinceMotionMs)
{
    if (sinceMotionMs < controls.shownMs)
        return 256;
    const std::uint64_t fading = sinceMotionMs - controls.shownMs;
    if (fading >= controls.fadeMs)
        return 0;
    return static_cast<int>(256 - fading * 256 / controls.fadeMs);
}

void DrawHoverControls(const HoverControls& controls, const CRect& window, const ScrollState& scroll, int alpha,
                       const CRect& clip, std::uint32_t* out)
{
    if (alpha <= 0)
        return;
    const Painter p{window, clip, out, std::min(alpha, 256)};
    const std::int64_t w = window.Width(), h = window.Height();
    const std::int64_t bar = controls.barWidth, b = controls.buttonSize;

    // Scroll bars along the right and the bottom edge, each thumb where the window is on the map.
    const auto thumb = [](std::int64_t track, double share, double at, std::int64_t least, std::int64_t& from,
                          std::int64_t& to) {
        const std::int64_t len = std::clamp<std::int64_t>(std::int64_t(double(track) * share), least, track);
        from = std::int64_t(double(track - len) * std::clamp(at, 0.0, 1.0));
        to = from + len;
    };
    std::int64_t t0 = 0, t1 = 0;
    p.Fill(w - bar, 0, w, h - bar, kTrack);
    thumb(h - bar, scroll.shareY, scroll.atY, 2 * bar, t0, t1);
    p.Fill(w - bar, t0, w, t1, kThumb);
    p.Fill(0, h - bar, w - bar, h, kTrack);
    thumb(w - bar, scroll.shareX, scroll.atX, 2 * bar, t0, t1);
    p.Fill(t0, h - bar, t1, h, kThumb);

    // Previous and next at the sides, halfway down; two rotate buttons in the middle of the bottom.
    p.Button(kInset, (h - b) / 2, b);
    p.Button(w - bar - kInset - b, (h - b) / 2, b);
    p.Button(w / 2 - kInset / 2 - b, h - bar - kInset - b, b);
    p.Button(w / 2 + kInset / 2, h - bar - kInset - b, b);
}
