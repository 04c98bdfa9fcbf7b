// What the sway tests of the capture share: the connection to the session's compositor, the
// colours of the test maps, the drag the capture makes, a Qt event loop pumped until a condition
// holds, and a whole automatic capture of the map imv shows, started by the
// automatic-start hotkey typed into the session and checked pixel for pixel against the map.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/palettes.h"
#include "platform/pointer.h"
#include "platform/rect.h"

class CTilmakDoc;
class CWaylandConnection;
class IScreen;
class IMapPicture;

namespace swaytest {

// The compositor of the session; fails the test when it does not answer.
std::shared_ptr<CWaylandConnection> Connect();

// Pumps Qt's event loop until cond holds or time runs out.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// The drag the capture makes, with the pointer of the program, and the pointer out of the way.
void Drag(IPointer& pointer, int x0, int y0, int x1, int y1);

// Drags the map's top-left corner from (ox, oy) to the region's, as the user does before a
// capture, and waits until the region shows it; a drag the map program lost (as it may on a busy
// machine) is made again. Fails the test, with the screen saved, when the corner never shows there.
void DragCornerToRegion(IScreen& screen, IPointer& pointer, const IMapPicture& picture, const CRect& region,
                        std::int64_t ox, std::int64_t oy);

// Captures the whole picture through region with the program's capture and sway's hotkeys; the
// map's top-left corner must stand at the region's already. Fails the test unless the capture
// ends by itself with the mosaic equal to the picture.
void CaptureTheWholeMap(IScreen& screen, IPointer& pointer, const IMapPicture& picture, const CRect& region);

// The same for a map of mapW x mapH screen pixels, which `check` looks at once the capture has
// ended by itself.
void Capture(IScreen& screen, IPointer& pointer, const CRect& region, std::int64_t mapW, std::int64_t mapH,
             const std::function<void(const CTilmakDoc&)>& check);

} // namespace swaytest
