// IScreen: reading the screen's pixels. A grab copies a rectangle of the screen, as the user sees
// it (without the pointer), into a bitmap that belongs to the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/rect.h"

// The pixels of one grab: 32 bits per pixel in the byte order blue, green, red, unused, rows
// top-down, `stride` bytes from one row to the next.
class CScreenBitmap {
public:
    // A bitmap over pixels that `storage` keeps alive (a buffer of our own or a shared-memory
    // segment of the window system); it is released when the bitmap is deleted.
    CScreenBitmap(std::int64_t width, std::int64_t height, std::size_t stride, const std::uint8_t* bits,
                  std::shared_ptr<const void> storage)
        : m_width(width), m_height(height), m_stride(stride), m_bits(bits), m_storage(std::move(storage))
    {}

    // A bitmap with a zeroed buffer of its own, rows packed (stride = 4 * width); null when the
    // size is not positive or memory is short.
    static std::unique_ptr<CScreenBitmap> Allocate(std::int64_t width, std::int64_t height);

    std::int64_t GetWidth() const { return m_width; }
    std::int64_t GetHeight() const { return m_height; }
    std::size_t GetStride() const { return m_stride; }
    const std::uint8_t* GetBits() const { return m_bits; }
    // Writable rows for the code that fills a bitmap it has just allocated.
    std::uint8_t* GetWritableBits() { return const_cast<std::uint8_t*>(m_bits); }
    std::uint8_t* GetRow(std::int64_t y) { return GetWritableBits() + static_cast<std::size_t>(y) * m_stride; }

private:
    std::int64_t m_width;
    std::int64_t m_height;
    std::size_t m_stride;
    const std::uint8_t* m_bits;
    std::shared_ptr<const void> m_storage;
};

struct ScreenSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

class IScreen {
public:
    virtual ~IScreen() = default;

    // The screen's size in pixels (the whole X screen; the primary display on other systems).
    virtual ScreenSize GetScreenSize() const = 0;

    // Copies the rectangle rc of the screen. The rectangle is clipped as ClipGrabRect says; an
    // empty rectangle, before or after clipping, gives no bitmap, and so does a refused grab.
    virtual std::unique_ptr<CScreenBitmap> Grab(const CRect& rc) = 0;
};

// The clipping of a grab: a left or top edge below 0 becomes 0, a right or bottom edge beyond the
// screen becomes the screen's width or height. The other two edges are left alone, so a
// rectangle that lies wholly outside the screen comes out empty.
CRect ClipGrabRect(const CRect& rc, ScreenSize screen);
