// IWindowRects: the rectangles of the program's own top-level windows as the window system has
// them, in the screen's own pixels: the outer rectangle (the window manager's frame and title bar
// included) and the client rectangle inside it. The capture region is such an outer rectangle, so
// it is read here rather than worked out from a toolkit's scaled geometry, where rounding loses a
// pixel or two.
//
// Placing a window is a request: a window manager answers it later, may frame the window only
// after it is shown, and may read a position as the frame's or the client's corner. Callers ask
// with RequestClientRect, watch the rectangles with GetRects, and ask again with the difference
// until the outer rectangle is where they want it.
#pragma once

#include <cstdint>

#include "platform/rect.h"

struct WindowRects {
    CRect outer;           // frame included
    CRect client;          // the window itself
    bool bManaged = false; // a window manager has taken the window on (never, where there is none)
};

class IWindowRects {
public:
    virtual ~IWindowRects() = default;
    // window: the window system's id of a top-level window of ours. False when it cannot be read
    // (no such window, or not shown yet).
    virtual bool GetRects(std::uint64_t window, WindowRects& rects) = 0;
    // Asks for the window itself (without frame) to take rc, its position counted as the window's
    // own top-left corner whatever the window manager would otherwise make of it.
    virtual bool RequestClientRect(std::uint64_t window, const CRect& rc) = 0;
    // Lets the user and the window manager give the window any size in whole screen pixels. A
    // toolkit that scales its windows asks for sizes in steps of its scale (two pixels at 1.5 or
    // 2), and a frame that must cover a map area exactly cannot keep to them.
    virtual void AllowEverySize(std::uint64_t window) = 0;
};
