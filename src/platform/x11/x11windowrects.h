// CX11WindowRects: window rectangles read from and asked of the X server on a connection of
// ours. The outer rectangle is that of the window's ancestor among the root's children, which is
// the frame a reparenting window manager put around it (or the window itself when none did). A
// request goes to a window manager that follows the desktop conventions as a move-and-resize
// message with the window's own corner as reference (so no gravity rule shifts it); otherwise
// the window is configured directly.
#pragma once

#include <memory>

#include "platform/windowrects.h"

class CX11Connection;

class CX11WindowRects : public IWindowRects {
public:
    explicit CX11WindowRects(std::shared_ptr<CX11Connection> connection);

    bool GetRects(std::uint64_t window, WindowRects& rects) override;
    bool RequestClientRect(std::uint64_t window, const CRect& rc) override;
    // Drops the size steps and the base size from the window's size hints, when it has any.
    void AllowEverySize(std::uint64_t window) override;

private:
    std::shared_ptr<CX11Connection> m_connection;
};
