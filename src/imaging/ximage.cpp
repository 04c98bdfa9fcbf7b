#include "imaging/ximage.h"

#include <immintrin.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "imaging/cpu.h"
#include "imaging/palettes.h"
#include "imaging/pixelmemory.h"
#include "imaging/pixelrow.h"

namespace {

bool ValidDepth(std::uint32_t bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24;
}

// Bytes per stored row: width * bpp bits rounded up to whole 32-bit words.
std::size_t StrideFor(std::int64_t width, std::uint32_t bpp)
{
    return static_cast<std::size_t>((width * std::int64_t(bpp) + 31) / 32 * 4);
}

// Copies nbits bits from src (starting at bit srcBit, most significant first) to dst at dstBit.
void CopyBits(std::uint8_t* dst, std::int64_t dstBit, const std::uint8_t* src, std::int64_t srcBit, std::int64_t nbits)
{
    if (((dstBit | srcBit) & 7) == 0) {
        const std::int64_t whole = nbits >> 3;
        std::memcpy(dst + (dstBit >> 3), src + (srcBit >> 3), static_cast<std::size_t>(whole));
        dstBit += whole << 3;
        srcBit += whole << 3;
        nbits -= whole << 3;
    }
    for (std::int64_t i = 0; i < nbits; ++i) {
        const std::int64_t s = srcBit + i, d = dstBit + i;
        const int bit = (src[s >> 3] >> (7 - (s & 7))) & 1;
        const std::uint8_t mask = static_cast<std::uint8_t>(0x80u >> (d & 7));
        if (bit)
            dst[d >> 3] |= mask;
        else
            dst[d >> 3] = static_cast<std::uint8_t>(dst[d >> 3] & ~mask);
    }
}

// One row of 32-bit BGRX pixels to 24-bit BGR.
void Row32To24(const std::uint8_t* s, std::uint8_t* d, std::int64_t width)
{
    for (std::int64_t x = 0; x < width; ++x, s += 4, d += 3) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

// The same, eight pixels per step: drop every fourth byte inside each half of the register, then
// close the gap between the halves. A step writes 32 bytes of which 24 are pixels, so the wide
// loop stops where that would pass the end of the row.
__attribute__((target("avx2"))) void Row32To24Avx2(const std::uint8_t* s, std::uint8_t* d, std::int64_t width)
{
    const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                             0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    std::int64_t x = 0;
    for (; x + 11 <= width; x += 8) {
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x * 4));
        const __m256i out = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(in, squeeze), join);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x * 3), out);
    }
    Row32To24(s + x * 4, d + x * 3, width - x);
}

void GrayPalette(RGBQUAD* pal, std::uint32_t count)
{
    const std::uint32_t step = count > 1 ? 255 / (count - 1) : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint8_t>(i * step);
        pal[i] = RGBQUAD{v, v, v, 0};
    }
}

} // namespace

CxImage::CxImage(std::uint32_t imagetype) : m_type(imagetype) {}

void CxImage::CopyAttributes(const CxImage& other)
{
    m_type = other.m_type;
    m_xdpi = other.m_xdpi;
    m_ydpi = other.m_ydpi;
    m_transColor = other.m_transColor;
}

void CxImage::SetError(const char* text, int errnum, const std::string& reason)
{
    m_lastError = text;
    if (!reason.empty())
        m_lastError += ": " + reason;
    m_lastReason = reason;
    m_lastErrno = errnum;
}

CxImage::~CxImage()
{
    Free();
}

CxImage::CxImage(const CxImage& other)
{
    *this = other;
}

CxImage& CxImage::operator=(const CxImage& other)
{
    if (this == &other)
        return *this;
    Free();
    CopyAttributes(other);
    m_lastError = other.m_lastError;
    m_lastReason = other.m_lastReason;
    m_lastErrno = other.m_lastErrno;
    if (other.IsValid()) {
        if (!Allocate(other.m_width, other.m_height, other.m_bpp))
            return *this;
        std::memcpy(m_bits, other.m_bits, GetSize());
    }
    std::copy(other.m_palette, other.m_palette + 256, m_palette);
    m_numColors = other.m_numColors;
    PaletteChanged();
    return *this;
}

CxImage::CxImage(CxImage&& other) noexcept
{
    *this = std::move(other);
}

CxImage& CxImage::operator=(CxImage&& other) noexcept
{
    if (this == &other)
        return *this;
    Free();
    CopyAttributes(other);
    m_lastError = std::move(other.m_lastError);
    m_lastReason = std::move(other.m_lastReason);
    m_lastErrno = other.m_lastErrno;
    AdoptFrom(other);
    return *this;
}

void CxImage::AdoptFrom(CxImage& other)
{
    Free();
    m_block = std::exchange(other.m_block, PixelBlock());
    m_bits = std::exchange(other.m_bits, nullptr);
    m_width = std::exchange(other.m_width, 0);
    m_height = std::exchange(other.m_height, 0);
    m_bpp = std::exchange(other.m_bpp, 0);
    m_stride = std::exchange(other.m_stride, 0);
    std::copy(other.m_palette, other.m_palette + 256, m_palette);
    m_numColors = std::exchange(other.m_numColors, 0);
    other.PaletteChanged();
    PaletteChanged();
}

bool CxImage::Allocate(std::int64_t width, std::int64_t height, std::uint32_t bpp)
{
    if (!ValidDepth(bpp)) {
        SetError("unsupported colour depth");
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        SetError("invalid image size");
        return false;
    }
    const std::size_t stride = StrideFor(width, bpp);
    // width and height are below 2^31, so stride * height stays far below 2^64.
    const std::size_t bytes = stride * static_cast<std::size_t>(height);

    PixelBlock block;
    if (!AllocatePixels(bytes, block)) {
        SetError("not enough memory for the image");
        return false;
    }
    TakePixels(block, width, height, bpp, stride);
    return true;
}

void CxImage::TakePixels(const PixelBlock& block, std::int64_t width, std::int64_t height, std::uint32_t bpp,
                         std::size_t stride)
{
    Free();
    m_block = block;
    m_bits = block.pBits;
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_stride = stride;
}

bool CxImage::AllocateSibling(CxImage& out, std::int64_t width, std::int64_t height)
{
    if (!out.Allocate(width, height, m_bpp)) {
        SetError(out.GetLastError());
        return false;
    }
    out.CopyAttributes(*this);
    std::copy(m_palette, m_palette + 256, out.m_palette);
    out.m_numColors = m_numColors;
    out.PaletteChanged();
    return true;
}

bool CxImage::MoveToFile(int fd)
{
    if (!m_bits) {
        if (fd >= 0)
            close(fd);
        SetError("no image");
        return false;
    }
    PixelBlock block;
    if (!MapPixelFile(fd, GetSize(), true, block)) {
        SetError("cannot create the image's file");
        return false;
    }
    // Only pages with something in them are copied: the file's pages stay unwritten where the
    // image is black.
    constexpr std::size_t kChunk = 4096;
    const std::size_t size = GetSize();
    for (std::size_t at = 0; at < size; at += kChunk) {
        const std::size_t n = std::min(kChunk, size - at);
        const std::uint8_t* src = m_bits + at;
        if (src[0] == 0 && std::memcmp(src, src + 1, n - 1) == 0)
            continue;
        std::memcpy(block.pBits + at, src, n);
    }
    FreePixels(m_block);
    m_block = block;
    m_bits = block.pBits;
    return true;
}

bool CxImage::AttachFile(int fd, std::int64_t width, std::int64_t height, std::uint32_t bpp)
{
    if (!ValidDepth(bpp) || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        if (fd >= 0)
            close(fd);
        SetError("invalid image size");
        return false;
    }
    const std::size_t stride = StrideFor(width, bpp);
    PixelBlock block;
    if (!MapPixelFile(fd, stride * static_cast<std::size_t>(height), false, block)) {
        SetError("cannot read the image's file");
        return false;
    }
    TakePixels(block, width, height, bpp, stride);
    m_numColors = bpp <= 8 ? (1u << bpp) : 0;
    GrayPalette(m_palette, m_numColors);
    PaletteChanged();
    return true;
}

void CxImage::Free()
{
    FreePixels(m_block);
    m_bits = nullptr;
    m_width = m_height = 0;
    m_bpp = 0;
    m_stride = 0;
    m_numColors = 0;
    PaletteChanged();
}

bool CxImage::Create(std::int64_t width, std::int64_t height, std::uint32_t bpp, std::uint32_t imagetype)
{
    if (!Allocate(width, height, bpp))
        return false;
    m_type = imagetype;
    m_numColors = bpp <= 8 ? (1u << bpp) : 0;
    GrayPalette(m_palette, m_numColors);
    PaletteChanged();
    return true;
}

bool CxImage::Destroy()
{
    Free();
    return true;
}

void CxImage::Clear(std::uint8_t bval)
{
    if (!m_bits)
        return;
    if (bval == 0) {
        // Mapped pixels are handed back and read as zero again, costing nothing until written.
        ZeroPixels(m_block);
        return;
    }
    std::memset(m_bits, bval, GetSize());
}

bool CxImage::CreateFromBitmap(const std::uint8_t* pixels, std::int64_t width, std::int64_t height, std::size_t stride,
                               std::uint32_t bpp, bool topDown)
{
    if (!pixels || width <= 0 || height <= 0) {
        SetError("no bitmap");
        return false;
    }
    if (bpp != 32 && bpp != 24 && bpp != 16) {
        SetError("unsupported bitmap depth");
        return false;
    }
    if (stride < static_cast<std::size_t>(width) * (bpp / 8)) {
        SetError("bitmap stride too small");
        return false;
    }
    if (!Allocate(width, height, 24))
        return false;
    m_numColors = 0;
    PaletteChanged();
    for (std::int64_t r = 0; r < height; ++r) {
        const std::int64_t srcRow = topDown ? height - 1 - r : r;
        const std::uint8_t* s = pixels + static_cast<std::size_t>(srcRow) * stride;
        std::uint8_t* d = GetBits(r);
        if (bpp == 24) {
            std::memcpy(d, s, static_cast<std::size_t>(width) * 3);
        } else if (bpp == 32) {
            if (HaveAvx2())
                Row32To24Avx2(s, d, width);
            else
                Row32To24(s, d, width);
        } else {
            for (std::int64_t x = 0; x < width; ++x, s += 2, d += 3) {
                const unsigned v = unsigned(s[0]) | (unsigned(s[1]) << 8); // 5-6-5, little-endian
                const unsigned r5 = (v >> 11) & 31, g6 = (v >> 5) & 63, b5 = v & 31;
                d[0] = static_cast<std::uint8_t>((b5 << 3) | (b5 >> 2));
                d[1] = static_cast<std::uint8_t>((g6 << 2) | (g6 >> 4));
                d[2] = static_cast<std::uint8_t>((r5 << 3) | (r5 >> 2));
            }
        }
    }
    return true;
}

std::uint8_t* CxImage::GetBits(std::int64_t row)
{
    return m_bits ? m_bits + static_cast<std::size_t>(row) * m_stride : nullptr;
}

const std::uint8_t* CxImage::GetBits(std::int64_t row) const
{
    return m_bits ? m_bits + static_cast<std::size_t>(row) * m_stride : nullptr;
}

void CxImage::SetPalette(const RGBQUAD* pal, std::uint32_t count)
{
    if (!pal || m_bpp == 0 || m_bpp > 8)
        return;
    const std::uint32_t n = std::min(count, 1u << m_bpp);
    std::copy(pal, pal + n, m_palette);
    std::fill(m_palette + n, m_palette + 256, RGBQUAD{0, 0, 0, 0});
    m_numColors = 1u << m_bpp;
    PaletteChanged();
}

RGBQUAD CxImage::GetPaletteColor(std::uint32_t idx) const
{
    return idx < m_numColors ? m_palette[idx] : RGBQUAD{0, 0, 0, 0};
}

bool CxImage::SetPaletteColor(std::uint32_t idx, RGBQUAD c)
{
    if (idx >= m_numColors)
        return false;
    m_palette[idx] = c;
    PaletteChanged();
    return true;
}

void CxImage::PaletteChanged()
{
    m_memoIndex = -1;
    m_stdPaletteBpp = 0;
    if (m_numColors == 0)
        return;
    const RGBQUAD* std = StandardPalette(m_bpp);
    if (std && m_numColors == StandardPaletteSize(m_bpp)) {
        bool same = true;
        for (std::uint32_t i = 0; i < m_numColors && same; ++i) {
            // The fourth byte plays no part in the nearest-index rule.
            same = std[i].rgbRed == m_palette[i].rgbRed && std[i].rgbGreen == m_palette[i].rgbGreen &&
                   std[i].rgbBlue == m_palette[i].rgbBlue;
        }
        if (same)
            m_stdPaletteBpp = m_bpp;
    }
}

std::uint8_t CxImage::GetNearestIndex(RGBQUAD c) const
{
    if (m_numColors == 0)
        return 0;
    if (m_memoIndex >= 0 && c == m_memoColor)
        return static_cast<std::uint8_t>(m_memoIndex);
    const std::uint8_t idx = m_stdPaletteBpp
                                 ? StandardNearest::For(m_stdPaletteBpp).Lookup(c.rgbRed, c.rgbGreen, c.rgbBlue)
                                 : NearestIndexScan(m_palette, m_numColors, c.rgbRed, c.rgbGreen, c.rgbBlue);
    m_memoColor = c;
    m_memoIndex = idx;
    return idx;
}

std::uint8_t CxImage::GetPixelIndex(std::int64_t x, std::int64_t y) const
{
    if (!m_bits || m_bpp > 8 || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return RowIndex(GetBits(y), x, m_bpp);
}

void CxImage::SetPixelIndex(std::int64_t x, std::int64_t y, std::uint8_t i)
{
    if (!m_bits || m_bpp > 8 || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    SetRowIndex(GetBits(y), x, m_bpp, i);
}

RGBQUAD CxImage::GetPixelColor(std::int64_t x, std::int64_t y) const
{
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return RGBQUAD{0, 0, 0, 0};
    if (m_bpp == 24) {
        const std::uint8_t* p = GetBits(y) + x * 3;
        return RGBQUAD{p[0], p[1], p[2], 0};
    }
    return GetPaletteColor(RowIndex(GetBits(y), x, m_bpp));
}

void CxImage::SetPixelColor(std::int64_t x, std::int64_t y, RGBQUAD c)
{
    if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    if (m_bpp == 24) {
        std::uint8_t* p = GetBits(y) + x * 3;
        p[0] = c.rgbBlue;
        p[1] = c.rgbGreen;
        p[2] = c.rgbRed;
        return;
    }
    SetRowIndex(GetBits(y), x, m_bpp, GetNearestIndex(c));
}

bool CxImage::Crop(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, CxImage* dst)
{
    if (!m_bits) {
        SetError("null image!!!");
        return false;
    }
    left = std::clamp<std::int64_t>(left, 0, m_width);
    right = std::clamp<std::int64_t>(right, 0, m_width);
    top = std::clamp<std::int64_t>(top, 0, m_height);
    bottom = std::clamp<std::int64_t>(bottom, 0, m_height);
    if (right <= left || bottom <= top) {
        SetError("empty crop rectangle");
        return false;
    }
    const std::int64_t w = right - left, h = bottom - top;
    const std::int64_t firstRow = m_height - bottom; // stored row of the kept bottom row
    const std::int64_t leftBit = left * m_bpp;

    if (!dst && (leftBit & 7) == 0) {
        // In place: each kept row moves to a lower or equal address, so a forward pass is safe.
        const std::size_t newStride = StrideFor(w, m_bpp);
        const std::size_t rowBytes = static_cast<std::size_t>((w * m_bpp + 7) / 8);
        for (std::int64_t k = 0; k < h; ++k) {
            std::memmove(m_bits + static_cast<std::size_t>(k) * newStride, GetBits(firstRow + k) + (leftBit >> 3),
                         rowBytes);
            // Clear the row's padding so that it holds no stale pixels.
            std::memset(m_bits + static_cast<std::size_t>(k) * newStride + rowBytes, 0, newStride - rowBytes);
        }
        m_width = w;
        m_height = h;
        m_stride = newStride;
        return true;
    }

    CxImage out(m_type);
    if (!AllocateSibling(out, w, h))
        return false;
    for (std::int64_t k = 0; k < h; ++k)
        CopyBits(out.GetBits(k), 0, GetBits(firstRow + k), leftBit, w * m_bpp);
    if (dst)
        *dst = std::move(out);
    else
        AdoptFrom(out);
    return true;
}

bool CxImage::Expand(std::int64_t newx, std::int64_t newy, RGBQUAD canvascolor, CxImage* dst)
{
    if (!m_bits) {
        SetError("null image!!!");
        return false;
    }
    if (newx < m_width || newy < m_height) {
        SetError("the new size is smaller than the image");
        return false;
    }
    CxImage out(m_type);
    if (!AllocateSibling(out, newx, newy))
        return false;

    // The canvas comes zeroed; fill it only when the canvas colour is not all-zero bytes.
    std::uint8_t fill[3] = {0, 0, 0};
    if (m_bpp == 24) {
        fill[0] = canvascolor.rgbBlue;
        fill[1] = canvascolor.rgbGreen;
        fill[2] = canvascolor.rgbRed;
    } else {
        const std::uint8_t idx = out.GetNearestIndex(canvascolor);
        fill[0] = m_bpp == 8 ? idx : (m_bpp == 4 ? static_cast<std::uint8_t>(idx * 0x11) : (idx ? 0xFF : 0));
    }
    if (fill[0] | fill[1] | fill[2]) {
        for (std::int64_t y = 0; y < newy; ++y) {
            std::uint8_t* row = out.GetBits(y);
            if (m_bpp == 24) {
                for (std::int64_t x = 0; x < newx; ++x)
                    std::memcpy(row + x * 3, fill, 3);
            } else {
                std::memset(row, fill[0], out.m_stride);
            }
        }
    }

    const std::int64_t ox = (newx - m_width) / 2;
    const std::int64_t oyTop = (newy - m_height) / 2;
    const std::int64_t oyBottom = newy - m_height - oyTop; // the same offset in stored (bottom-up) rows
    for (std::int64_t y = 0; y < m_height; ++y)
        CopyBits(out.GetBits(oyBottom + y), ox * m_bpp, GetBits(y), 0, m_width * m_bpp);

    if (dst)
        *dst = std::move(out);
    else
        AdoptFrom(out);
    return true;
}

bool CxImage::MixFrom(const CxImage& src, std::int64_t x, std::int64_t y)
{
    if (!m_bits || !src.m_bits) {
        SetError("null image!!!");
        return false;
    }
    // The part of src that lands inside this image.
    const std::int64_t i0 = std::max<std::int64_t>(0, -x), i1 = std::min(src.m_width, m_width - x);
    const std::int64_t j0 = std::max<std::int64_t>(0, -y), j1 = std::min(src.m_height, m_height - y);
    if (i1 <= i0 || j1 <= j0)
        return true;

    const RGBQUAD trans = src.m_transColor;

    if (src.m_bpp <= 8) {
        // One look-up per source palette entry for the whole call, never one per pixel.
        std::uint8_t map[256];
        std::uint8_t skip[256];
        std::uint8_t rgb[256][3];
        bool identity = m_bpp == src.m_bpp;
        for (std::uint32_t k = 0; k < 256; ++k) {
            const RGBQUAD c = src.GetPaletteColor(k);
            skip[k] = c == trans;
            map[k] = m_bpp <= 8 ? GetNearestIndex(c) : 0;
            rgb[k][0] = c.rgbBlue;
            rgb[k][1] = c.rgbGreen;
            rgb[k][2] = c.rgbRed;
            if (k < src.m_numColors && !skip[k] && map[k] != k)
                identity = false;
        }
        for (std::int64_t j = j0; j < j1; ++j) {
            const std::uint8_t* s = src.GetBits(j);
            std::uint8_t* d = GetBits(y + j);
            if (m_bpp == 24) {
                for (std::int64_t i = i0; i < i1; ++i) {
                    const std::uint8_t k = RowIndex(s, i, src.m_bpp);
                    if (!skip[k])
                        std::memcpy(d + (x + i) * 3, rgb[k], 3);
                }
            } else if (m_bpp == 8 && src.m_bpp == 8) {
                std::uint8_t* dd = d + x;
                if (identity && skip[0] && std::count(skip, skip + 256, 1) == 1) {
                    for (std::int64_t i = i0; i < i1; ++i)
                        dd[i] = s[i] ? s[i] : dd[i];
                } else {
                    for (std::int64_t i = i0; i < i1; ++i)
                        if (!skip[s[i]])
                            dd[i] = map[s[i]];
                }
            } else {
                for (std::int64_t i = i0; i < i1; ++i) {
                    const std::uint8_t k = RowIndex(s, i, src.m_bpp);
                    if (!skip[k])
                        SetRowIndex(d, x + i, m_bpp, map[k]);
                }
            }
        }
        return true;
    }

    // 24-bit source: pixels read with a fourth byte of 0.
    const bool transPossible = trans.rgbReserved == 0;
    for (std::int64_t j = j0; j < j1; ++j) {
        const std::uint8_t* s = src.GetBits(j);
        std::uint8_t* d = GetBits(y + j);
        for (std::int64_t i = i0; i < i1; ++i) {
            const std::uint8_t* p = s + i * 3;
            if (transPossible && p[0] == trans.rgbBlue && p[1] == trans.rgbGreen && p[2] == trans.rgbRed)
                continue;
            if (m_bpp == 24)
                std::memcpy(d + (x + i) * 3, p, 3);
            else
                SetRowIndex(d, x + i, m_bpp, GetNearestIndex(RGBQUAD{p[0], p[1], p[2], 0}));
        }
    }
    return true;
}
