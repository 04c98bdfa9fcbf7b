// Looking at a map program's map on a screen: the colours of the generated test maps, whether a
// grab shows the map pixel for pixel, where the map stands, and the screen saved for a look when a
// test fails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/rgbquad.h"
#include "platform/rect.h"
#include "platform/screen.h"
#include "platform/sim/mappicture.h"

namespace desktoptest {

// The colours of the generated maps the whole-capture tests show: 63 of them, none black, no two
// alike, so that every overlap has features.
std::vector<RGBQUAD> MapColours();

// Whether a grab shows the picture from (ox, oy), pixel for pixel.
bool BitmapShows(const CScreenBitmap& bitmap, const IMapPicture& picture, std::int64_t ox, std::int64_t oy);
// Whether the part rc (in screen pixels, inside `at`) of a grab of the screen's rectangle `at`
// shows the picture whose top-left pixel stands at (mapX, mapY) on the screen.
bool BitmapShowsAt(const CScreenBitmap& bitmap, const CRect& at, const CRect& rc, const IMapPicture& picture,
                   std::int64_t mapX, std::int64_t mapY);
// Whether rc of the screen shows the picture from (ox, oy), pixel for pixel.
bool Shows(IScreen& screen, const CRect& rc, const IMapPicture& picture, std::int64_t ox, std::int64_t oy);
// Whether two grabs hold the same pixels.
bool SamePixels(const CScreenBitmap& a, const CScreenBitmap& b);

// Where the picture's top-left pixel stands on the screen, wherever the map program put it, when
// the screen's rectangle `area` shows the picture; false when it does not.
bool LocateMap(IScreen& screen, const IMapPicture& picture, const CRect& area, std::int64_t& ox, std::int64_t& oy);

// Saves what the screen shows, for a look when a test fails.
void SaveScreen(IScreen& screen, const std::string& path);

} // namespace desktoptest
