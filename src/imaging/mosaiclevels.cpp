#include "imaging/mosaiclevels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "imaging/ximage.h"

namespace {

// Level rows are padded to whole bytes only, which keeps the levels within a third of the image.
std::size_t StrideFor(std::int64_t width, std::uint32_t bpp)
{
    return static_cast<std::size_t>((width * std::int64_t(bpp) + 7) / 8);
}

// A level's row is read up to two bytes past its pixels (whole bytes, and sixteen at a time);
// past the last row that falls on these.
constexpr std::size_t kSlack = 32;

std::int64_t Half(std::int64_t n)
{
    return (n + 1) / 2;
}

// For a byte of a 1-bit row: its pixels 0, 2, 4 and 6 packed into the low nibble, first pixel
// most significant.
struct EvenBits {
    std::uint8_t v[256];
    EvenBits()
    {
        for (int b = 0; b < 256; ++b)
            v[b] = static_cast<std::uint8_t>(((b >> 4) & 8) | ((b >> 3) & 4) | ((b >> 2) & 2) | ((b >> 1) & 1));
    }
};
const EvenBits kEvenBits;

// Eight 24-bit pixels from every second of sixteen: 48 bytes in, 24 out, by byte shuffles.
__attribute__((target("ssse3"))) std::int64_t Halve24Ssse3(const std::uint8_t* s, std::uint8_t* d, std::int64_t i0,
                                                           std::int64_t i1)
{
    const __m128i fromA = _mm_setr_epi8(0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1);
    const __m128i fromB = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 4, 8, 9, 10, 14);
    const __m128i fromB2 = _mm_setr_epi8(15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i fromC = _mm_setr_epi8(-1, 0, 4, 5, 6, 10, 11, 12, -1, -1, -1, -1, -1, -1, -1, -1);
    std::int64_t i = i0;
    for (; i + 8 <= i1; i += 8) {
        const std::uint8_t* p = s + 6 * i;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
        const __m128i lo = _mm_or_si128(_mm_shuffle_epi8(a, fromA), _mm_shuffle_epi8(b, fromB));
        const __m128i hi = _mm_or_si128(_mm_shuffle_epi8(b, fromB2), _mm_shuffle_epi8(c, fromC));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * i), lo);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * i + 16), hi);
    }
    return i;
}

bool HaveSsse3()
{
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

// Destination pixels [i0, i1) of one row from every second pixel of the source row. For 1 and 4
// bits whole destination bytes are written (their other pixels come from the same rule), which
// keeps the loops on bytes. Reads may pass the source row's last pixel by a few bytes: the
// image's rows are padded to four bytes, a level's are followed by the next row or by slack.
void HalveRow(const std::uint8_t* s, std::uint8_t* d, std::uint32_t bpp, std::int64_t i0, std::int64_t i1)
{
    switch (bpp) {
    case 8: {
        // Sixteen at a time: the even bytes of 32 are the low bytes of their 16-bit words.
        std::int64_t i = i0;
        const __m128i low = _mm_set1_epi16(0x00FF);
        for (; i + 16 <= i1; i += 16) {
            const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i)), low);
            const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i + 16)), low);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(a, b));
        }
        for (; i < i1; ++i)
            d[i] = s[2 * i];
        break;
    }
    case 24:
        if (HaveSsse3())
            i0 = Halve24Ssse3(s, d, i0, i1);
        if (i0 >= i1)
            break;
        // Four bytes moved per pixel, the fourth overwritten by the next pixel; the last one alone.
        for (std::int64_t i = i0; i + 1 < i1; ++i)
            std::memcpy(d + 3 * i, s + 6 * i, 4);
        std::memcpy(d + 3 * (i1 - 1), s + 6 * (i1 - 1), 3);
        break;
    case 4:
        for (std::int64_t b = i0 / 2, e = (i1 + 1) / 2; b < e; ++b)
            d[b] = static_cast<std::uint8_t>((s[2 * b] & 0xF0) | (s[2 * b + 1] >> 4));
        break;
    case 1:
        for (std::int64_t b = i0 / 8, e = (i1 + 7) / 8; b < e; ++b)
            d[b] = static_cast<std::uint8_t>((kEvenBits.v[s[2 * b]] << 4) | kEvenBits.v[s[2 * b + 1]]);
        break;
    default:
        break;
    }
}

} // namespace

PixelPlane PlaneOf(const CxImage& image)
{
    PixelPlane plane;
    if (!image.IsValid())
        return plane;
    plane.pTop = image.GetBits(image.GetHeight() - 1);
    plane.nStride = -static_cast<std::ptrdiff_t>(image.GetEffWidth());
    plane.nWidth = image.GetWidth();
    plane.nHeight = image.GetHeight();
    plane.nBpp = image.GetBpp();
    return plane;
}

CMosaicLevels::~CMosaicLevels()
{
    Reset();
}

int CMosaicLevels::LevelsFor(std::int64_t w, std::int64_t h, std::int64_t fitWidth, std::int64_t fitHeight)
{
    int k = 0;
    fitWidth = std::max<std::int64_t>(fitWidth, 1);
    fitHeight = std::max<std::int64_t>(fitHeight, 1);
    while (w > fitWidth || h > fitHeight) {
        w = Half(w);
        h = Half(h);
        ++k;
    }
    return k;
}

void CMosaicLevels::Reset()
{
    FreePixels(m_block);
    m_bits = nullptr;
    m_bytes = 0;
    m_levels.clear();
    m_bpp = 0;
    m_pImageBits = nullptr;
    m_imageWidth = m_imageHeight = 0;
}

bool CMosaicLevels::Allocate(const CxImage& image, std::int64_t fitWidth, std::int64_t fitHeight)
{
    Reset();
    if (!image.IsValid())
        return false;
    const std::uint32_t bpp = image.GetBpp();
    std::int64_t w = image.GetWidth(), h = image.GetHeight();
    const int count = LevelsFor(w, h, fitWidth, fitHeight);
    std::vector<Level> levels;
    std::size_t bytes = 0;
    for (int k = 1; k <= count; ++k) {
        w = Half(w);
        h = Half(h);
        const std::size_t stride = StrideFor(w, bpp);
        levels.push_back(Level{bytes, stride, w, h});
        bytes += stride * static_cast<std::size_t>(h);
    }
    if (bytes) {
        bytes += kSlack;
        if (!AllocatePixels(bytes, m_block))
            return false;
        // Ordinary pages, not large ones: a tile writes a narrow band across a level, and a large
        // page would have its first tile clear the band's whole width (2 MiB a page) for the few
        // kilobytes it writes there; on some machines clearing large pages is also several times
        // slower per byte. Small pages cost a tile only the level pixels it writes.
        m_bits = m_block.pBits;
    }
    m_bytes = bytes;
    m_levels = std::move(levels);
    m_bpp = bpp;
    m_pImageBits = image.GetBits(0);
    m_imageWidth = image.GetWidth();
    m_imageHeight = image.GetHeight();
    return true;
}

bool CMosaicLevels::Build(const CxImage& image, std::int64_t fitWidth, std::int64_t fitHeight)
{
    if (!Allocate(image, fitWidth, fitHeight))
        return false;
    Update(image, 0, 0, image.GetWidth(), image.GetHeight());
    return true;
}

bool CMosaicLevels::Matches(const CxImage& image) const
{
    return m_pImageBits && image.IsValid() && image.GetBits(0) == m_pImageBits && image.GetWidth() == m_imageWidth &&
           image.GetHeight() == m_imageHeight && image.GetBpp() == m_bpp;
}

void CMosaicLevels::Moved(const CxImage& image)
{
    m_pImageBits = image.IsValid() ? image.GetBits(0) : nullptr;
}

PixelPlane CMosaicLevels::GetLevel(int k) const
{
    PixelPlane plane;
    if (k < 1 || k > GetLevelCount())
        return plane;
    const Level& level = m_levels[std::size_t(k - 1)];
    plane.pTop = m_bits + level.offset;
    plane.nStride = static_cast<std::ptrdiff_t>(level.stride);
    plane.nWidth = level.width;
    plane.nHeight = level.height;
    plane.nBpp = m_bpp;
    return plane;
}

void CMosaicLevels::Update(const CxImage& image, std::int64_t left, std::int64_t top, std::int64_t right,
                           std::int64_t bottom)
{
    if (!Matches(image))
        return;
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min(right, m_imageWidth);
    bottom = std::min(bottom, m_imageHeight);
    PixelPlane src = PlaneOf(image);
    for (const Level& level : m_levels) {
        // The level's pixels whose source pixel (twice their coordinates) lies in the rectangle.
        left = Half(left);
        top = Half(top);
        right = Half(right);
        bottom = Half(bottom);
        if (left >= right || top >= bottom)
            return;
        for (std::int64_t j = top; j < bottom; ++j)
            HalveRow(src.Row(2 * j), LevelRow(level, j), m_bpp, left, right);
        src.pTop = m_bits + level.offset;
        src.nStride = static_cast<std::ptrdiff_t>(level.stride);
        src.nWidth = level.width;
        src.nHeight = level.height;
    }
}

void CMosaicLevels::Clear()
{
    ZeroPixels(m_block);
}
