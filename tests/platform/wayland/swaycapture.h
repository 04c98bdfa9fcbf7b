// What the sway tests of the capture share: the connection to the session's compositor, the drag
// of the map's corner into the region before a capture, and a whole automatic capture through the
// program's own backend for the compositor (its screen, pointer, timer, clock and sway's hotkeys),
// started by the automatic-start hotkey typed into the session and checked pixel for pixel against
// the map, with the times its progress tells checked against the time that passed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rect.h"

class CTilmakDoc;
class CWaylandConnection;
class IMapPicture;
class IPointer;
class IScreen;

namespace swaytest {

// The compositor of the session; fails the test when it does not answer.
std::shared_ptr<CWaylandConnection> Connect();

// Drags the map's top-left corner from (ox, oy) to the region's, as the user does before a
// capture, and waits until the region shows it; a drag the map program lost (as it may on a busy
// machine) is made again. Fails the test, with the screen saved, when the corner never shows there.
void DragCornerToRegion(IScreen& screen, IPointer& pointer, const IMapPicture& picture, const CRect& region,
                        std::int64_t ox, std::int64_t oy);

// Captures the whole picture through region; the map's top-left corner must stand at the region's
// already. Fails the test unless the capture ends by itself with the mosaic equal to the picture.
void CaptureTheWholeMap(const IMapPicture& picture, const CRect& region);

// The same for a map of mapW x mapH screen pixels, which `check` looks at once the capture has
// ended by itself.
void Capture(const CRect& region, std::int64_t mapW, std::int64_t mapH,
             const std::function<void(const CTilmakDoc&)>& check);

} // namespace swaytest
