#include "mapscreen.h"

#include <algorithm>

#include <QImage>

namespace desktoptest {

std::vector<RGBQUAD> MapColours()
{
    std::vector<RGBQUAD> colours;
    for (int i = 1; i < 64; ++i)
        colours.push_back(MakeRGB(std::uint8_t(i * 4), std::uint8_t(255 - i * 3), std::uint8_t((i * 37) % 256)));
    return colours;
}

bool BitmapShowsAt(const CScreenBitmap& bitmap, const CRect& at, const CRect& rc, const IMapPicture& picture,
                   std::int64_t mapX, std::int64_t mapY)
{
    const std::int64_t width = rc.Width();
    std::vector<std::uint32_t> row(static_cast<std::size_t>(std::max<std::int64_t>(width, 0)));
    for (std::int64_t y = rc.top; y < rc.bottom; ++y) {
        picture.ReadRow(rc.left - mapX, y - mapY, width, row.data());
        const auto* p = reinterpret_cast<const std::uint32_t*>(bitmap.GetBits() + (y - at.top) * bitmap.GetStride()) +
                        (rc.left - at.left);
        for (std::int64_t x = 0; x < width; ++x)
            if ((p[x] & 0xFFFFFF) != row[static_cast<std::size_t>(x)])
                return false;
    }
    return true;
}

bool BitmapShows(const CScreenBitmap& bitmap, const IMapPicture& picture, std::int64_t ox, std::int64_t oy)
{
    const CRect whole(0, 0, static_cast<std::int32_t>(bitmap.GetWidth()),
                      static_cast<std::int32_t>(bitmap.GetHeight()));
    return BitmapShowsAt(bitmap, whole, whole, picture, -ox, -oy);
}

bool Shows(IScreen& screen, const CRect& rc, const IMapPicture& picture, std::int64_t ox, std::int64_t oy)
{
    auto bitmap = screen.Grab(rc);
    return bitmap && BitmapShows(*bitmap, picture, ox, oy);
}

bool SamePixels(const CScreenBitmap& a, const CScreenBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (std::int64_t y = 0; y < a.GetHeight(); ++y)
        for (std::int64_t x = 0; x < a.GetWidth(); ++x)
            if ((reinterpret_cast<const std::uint32_t*>(a.GetBits() + y * a.GetStride())[x] & 0xFFFFFF) !=
                (reinterpret_cast<const std::uint32_t*>(b.GetBits() + y * b.GetStride())[x] & 0xFFFFFF))
                return false;
    return true;
}

bool LocateMap(IScreen& screen, const IMapPicture& picture, const CRect& area, std::int64_t& ox, std::int64_t& oy)
{
    auto shot = screen.Grab(area);
    if (!shot || shot->GetWidth() != area.Width() || shot->GetHeight() != area.Height())
        return false;
    auto at = [&shot, &area](std::int64_t x, std::int64_t y) {
        return *reinterpret_cast<const std::uint32_t*>(shot->GetBits() + (y - area.top) * shot->GetStride() +
                                                       (x - area.left) * 4) &
               0xFFFFFF;
    };
    // A few pixels rule out nearly every place quickly; the whole area decides.
    const std::int64_t probes[][2] = {{(area.left + area.right) / 2, (area.top + area.bottom) / 2},
                                      {area.left, area.top},
                                      {area.right - 1, area.bottom - 1},
                                      {area.left + 301 % area.Width(), area.top + 17 % area.Height()}};
    for (std::int64_t y = area.bottom - picture.GetHeight(); y <= area.top; ++y)
        for (std::int64_t x = area.right - picture.GetWidth(); x <= area.left; ++x) {
            bool bMatch = true;
            for (const auto& p : probes)
                if (at(p[0], p[1]) != picture.GetPixel(p[0] - x, p[1] - y)) {
                    bMatch = false;
                    break;
                }
            if (bMatch && BitmapShows(*shot, picture, area.left - x, area.top - y)) {
                ox = x;
                oy = y;
                return true;
            }
        }
    return false;
}

void SaveScreen(IScreen& screen, const std::string& path)
{
    const ScreenSize size = screen.GetScreenSize();
    auto bitmap = screen.Grab(CRect(0, 0, size.cx, size.cy));
    if (!bitmap)
        return;
    QImage image(bitmap->GetBits(), int(bitmap->GetWidth()), int(bitmap->GetHeight()), int(bitmap->GetStride()),
                 QImage::Format_RGB32);
    image.save(QString::fromStdString(path));
}

} // namespace desktoptest
