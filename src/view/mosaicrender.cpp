#include "view/mosaicrender.h"

#include <algorithm>
#include <cstring>

#include "imaging/mosaiclevels.h"
#include "imaging/ximage.h"

namespace {

inline std::uint32_t Pack(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

// One target row from one source row, by depth. cols maps target columns to source columns;
// with identity the source columns run from sx0 on, one for one.
void Row24(const std::uint8_t* src, const std::uint32_t* cols, bool identity, std::uint32_t sx0, std::uint32_t* out,
           int n)
{
    if (identity) {
        const std::uint8_t* p = src + std::size_t(sx0) * 3;
        for (int i = 0; i < n; ++i, p += 3)
            out[i] = Pack(p[2], p[1], p[0]);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const std::uint8_t* p = src + std::size_t(cols[i]) * 3;
        out[i] = Pack(p[2], p[1], p[0]);
    }
}

void Row8(const std::uint8_t* src, const std::uint32_t* cols, bool identity, std::uint32_t sx0,
          const std::uint32_t* pal, std::uint32_t* out, int n)
{
    if (identity) {
        const std::uint8_t* p = src + sx0;
        for (int i = 0; i < n; ++i)
            out[i] = pal[p[i]];
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = pal[src[cols[i]]];
}

void Row4(const std::uint8_t* src, const std::uint32_t* cols, const std::uint32_t* pal, std::uint32_t* out, int n)
{
    for (int i = 0; i < n; ++i) {
        const std::uint32_t x = cols[i];
        const std::uint8_t byte = src[x >> 1];
        out[i] = pal[(x & 1) ? (byte & 0x0F) : (byte >> 4)];
    }
}

void Row1(const std::uint8_t* src, const std::uint32_t* cols, const std::uint32_t* pal, std::uint32_t* out, int n)
{
    for (int i = 0; i < n; ++i) {
        const std::uint32_t x = cols[i];
        out[i] = pal[(src[x >> 3] >> (7 - (x & 7))) & 1];
    }
}

} // namespace

void CMosaicRenderer::LoadPalette(const CxImage& image)
{
    const std::uint32_t count = image.GetNumColors();
    const RGBQUAD* pal = image.GetPalette();
    for (std::uint32_t i = 0; i < 256; ++i) {
        if (pal && i < count)
            m_palette[i] = Pack(pal[i].rgbRed, pal[i].rgbGreen, pal[i].rgbBlue);
        else
            m_palette[i] = Pack(0, 0, 0);
    }
}

void CMosaicRenderer::Render(const CxImage& image, std::int64_t scaledWidth, std::int64_t scaledHeight, std::int64_t x0,
                             std::int64_t y0, const RenderTarget& target)
{
    if (!image.IsValid() || scaledWidth <= 0 || scaledHeight <= 0)
        return;
    const PixelPlane plane = PlaneOf(image);
    RenderPlane(image, plane, Scale{plane.nWidth, scaledWidth}, Scale{plane.nHeight, scaledHeight}, x0, y0, target);
}

void CMosaicRenderer::RenderZoomed(const CxImage& image, const CMosaicLevels* pLevels, int scaleLog2, std::int64_t x0,
                                   std::int64_t y0, const RenderTarget& target)
{
    if (!image.IsValid())
        return;
    // The finest level that is no finer than the screen: one read per screen pixel at most.
    int k = 0;
    if (scaleLog2 < 0 && pLevels && pLevels->Matches(image))
        k = std::min(-scaleLog2, pLevels->GetLevelCount());
    const PixelPlane plane = k ? pLevels->GetLevel(k) : PlaneOf(image);
    // Screen pixel X shows the image's pixel X / 2^scaleLog2, which is level k's pixel
    // X / 2^(scaleLog2 + k).
    const int shift = scaleLog2 + k;
    const Scale scale = shift <= 0 ? Scale{std::int64_t(1) << -shift, 1} : Scale{1, std::int64_t(1) << shift};
    RenderPlane(image, plane, scale, scale, x0, y0, target);
}

void CMosaicRenderer::RenderFromLevel(const CxImage& image, const CMosaicLevels* pLevels, std::int64_t scaledWidth,
                                      std::int64_t scaledHeight, std::int64_t x0, std::int64_t y0,
                                      const RenderTarget& target)
{
    if (!image.IsValid() || scaledWidth <= 0 || scaledHeight <= 0)
        return;
    int k = 0;
    if (pLevels && pLevels->Matches(image))
        while (k < pLevels->GetLevelCount() && (image.GetWidth() >> (k + 1)) >= scaledWidth &&
               (image.GetHeight() >> (k + 1)) >= scaledHeight)
            ++k;
    const PixelPlane plane = k ? pLevels->GetLevel(k) : PlaneOf(image);
    RenderPlane(image, plane, Scale{plane.nWidth, scaledWidth}, Scale{plane.nHeight, scaledHeight}, x0, y0, target);
}

void CMosaicRenderer::RenderPlane(const CxImage& image, const PixelPlane& plane, Scale sx, Scale sy, std::int64_t x0,
                                  std::int64_t y0, const RenderTarget& target)
{
    if (!plane.pTop || plane.nWidth <= 0 || plane.nHeight <= 0 || sx.num <= 0 || sx.den <= 0 || sy.num <= 0 ||
        sy.den <= 0 || target.nWidth <= 0 || target.nHeight <= 0)
        return;
    const std::uint32_t bpp = plane.nBpp;
    if (bpp != 24)
        LoadPalette(image);

    // Which source column each target column shows. Where the columns follow one another one
    // for one they need no table.
    const int n = target.nWidth;
    const bool identity = sx.num == sx.den;
    if (!identity || bpp < 8) {
        m_columns.resize(std::size_t(n));
        for (int i = 0; i < n; ++i)
            m_columns[std::size_t(i)] =
                static_cast<std::uint32_t>(std::min((x0 + i) * sx.num / sx.den, plane.nWidth - 1));
    }
    const std::uint32_t* cols = m_columns.data();
    const std::uint32_t sx0 = static_cast<std::uint32_t>(x0 * sx.num / sx.den);

    std::int64_t prevSy = -1;
    for (int j = 0; j < target.nHeight; ++j) {
        std::uint32_t* out = target.pBits + std::ptrdiff_t(j) * target.nStride;
        const std::int64_t srcY = std::min((y0 + j) * sy.num / sy.den, plane.nHeight - 1);
        if (srcY == prevSy) {
            // Enlarged: this row shows the same source row as the one above.
            std::memcpy(out, out - target.nStride, std::size_t(n) * sizeof(std::uint32_t));
            continue;
        }
        prevSy = srcY;
        const std::uint8_t* src = plane.Row(srcY);
        switch (bpp) {
        case 24:
            Row24(src, cols, identity, sx0, out, n);
            break;
        case 8:
            Row8(src, cols, identity, sx0, m_palette, out, n);
            break;
        case 4:
            Row4(src, cols, m_palette, out, n);
            break;
        case 1:
            Row1(src, cols, m_palette, out, n);
            break;
        default:
            std::memset(out, 0, std::size_t(n) * sizeof(std::uint32_t));
            break;
        }
    }
}
