#include "platform/screen.h"

#include <new>

CRect ClipGrabRect(const CRect& rc, ScreenSize screen)
{
    CRect out = rc;
    if (out.left < 0)
        out.left = 0;
    if (out.top < 0)
        out.top = 0;
    if (out.right > screen.cx)
        out.right = screen.cx;
    if (out.bottom > screen.cy)
        out.bottom = screen.cy;
    return out;
}

std::unique_ptr<CScreenBitmap> CScreenBitmap::Allocate(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t bytes = stride * static_cast<std::size_t>(height);
    std::shared_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[bytes]());
    if (!buffer)
        return nullptr;
    const std::uint8_t* bits = buffer.get();
    return std::make_unique<CScreenBitmap>(width, height, stride, bits, std::move(buffer));
}
