#include "platform/sim/simdesktop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CSimDesktop::CSimDesktop(ScreenSize screen, const CRect& window, const IMapPicture* picture)
    : m_screen(screen), m_window(window), m_picture(picture)
{}

void CSimDesktop::SetOffset(std::int64_t x, std::int64_t y)
{
    m_offsetX = x;
    m_offsetY = y;
    m_bGliding = false;
}

std::int64_t CSimDesktop::GetOffsetX() const
{
    std::int64_t x = 0, y = 0;
    MapOffsetAt(Now(), x, y);
    return x;
}

std::int64_t CSimDesktop::GetOffsetY() const
{
    std::int64_t x = 0, y = 0;
    MapOffsetAt(Now(), x, y);
    return y;
}

void CSimDesktop::MapOffsetAt(std::uint64_t now, std::int64_t& x, std::int64_t& y) const
{
    x = m_offsetX;
    y = m_offsetY;
    if (!m_bGliding)
        return;
    // Without a clock no time passes: the glide is over as soon as it begins.
    const double p = m_clock ? CGlideTracker::Progress(m_glideLaw, now > m_glideStart ? now - m_glideStart : 0) : 1.0;
    // The map goes on the way the pointer went, showing what lies the other way.
    x -= std::llround(m_glide.x * p);
    y -= std::llround(m_glide.y * p);
    if (m_bClamp)
        ClampOffset(x, y);
}

void CSimDesktop::StopGlide()
{
    if (!m_bGliding)
        return;
    MapOffsetAt(Now(), m_offsetX, m_offsetY);
    m_bGliding = false;
}

bool CSimDesktop::IsGliding() const
{
    if (!m_bGliding)
        return false;
    std::int64_t x = 0, y = 0, endX = 0, endY = 0;
    MapOffsetAt(Now(), x, y);
    MapOffsetAt(m_glideStart + m_glideLaw.durationMs, endX, endY);
    return x != endX || y != endY;
}

bool CSimDesktop::AreHoverControlsShown() const
{
    return m_bHoverOn && m_bHoverSeen && HoverControlsAlpha(m_hover, Now() - m_lastMotion) > 0;
}

std::uint32_t CSimDesktop::DesktopPixel(std::int64_t x, std::int64_t y)
{
    // Diagonal bands of two dull colours, never pure black.
    return ((x + y) / 16) % 2 ? 0x00306080 : 0x00408060;
}

bool CSimDesktop::InWindow(int x, int y) const
{
    return x >= m_window.left && x < m_window.right && y >= m_window.top && y < m_window.bottom;
}

void CSimDesktop::GetShownOffset(std::int64_t& x, std::int64_t& y) const
{
    MapOffsetAt(Now(), x, y);
    if (!m_bHeld && m_late.empty())
        return;
    x = m_shownX;
    y = m_shownY;
    const std::uint64_t now = Now();
    for (const LateOffset& late : m_late) {
        if (late.showAt > now)
            return;
        x = late.x;
        y = late.y;
    }
    // Every late drag has shown: what came after them shows as well, unless a drag is held.
    if (!m_bHeld)
        MapOffsetAt(now, x, y);
}

std::uint32_t CSimDesktop::ScreenPixel(std::int64_t x, std::int64_t y) const
{
    if (x < m_window.left || x >= m_window.right || y < m_window.top || y >= m_window.bottom)
        return DesktopPixel(x, y);
    std::int64_t offsetX = 0, offsetY = 0;
    GetShownOffset(offsetX, offsetY);
    const std::int64_t px = offsetX + (x - m_window.left);
    const std::int64_t py = offsetY + (y - m_window.top);
    if (!m_picture || px < 0 || py < 0 || px >= m_picture->GetWidth() || py >= m_picture->GetHeight())
        return m_background;
    return m_picture->GetPixel(px, py);
}

std::unique_ptr<CScreenBitmap> CSimDesktop::Grab(const CRect& rc)
{
    const CRect clip = ClipGrabRect(rc, m_screen);
    if (rc.IsRectEmpty() || clip.IsRectEmpty())
        return nullptr;
    Record(Event::Grab, clip.left, clip.top);
    const int grabIndex = m_grabCount++;
    if (m_bPointerShown)
        ++m_grabsWithPointer;
    if (m_bGrabRefused)
        return nullptr;
    const std::uint64_t now = Now();
    while (!m_late.empty() && m_late.front().showAt <= now) {
        m_shownX = m_late.front().x;
        m_shownY = m_late.front().y;
        m_late.erase(m_late.begin());
    }
    std::int64_t offsetX = 0, offsetY = 0;
    GetShownOffset(offsetX, offsetY);

    const std::int64_t w = clip.Width(), h = clip.Height();
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (!m_buffer || m_buffer.use_count() > 1)
        m_buffer = std::make_shared<std::vector<std::uint32_t>>();
    m_buffer->resize(count);
    std::uint32_t* out = m_buffer->data();

    // Each screen row is up to three spans: desktop, window, desktop.
    const std::int64_t winL = std::clamp<std::int64_t>(m_window.left, clip.left, clip.right);
    const std::int64_t winR = std::clamp<std::int64_t>(m_window.right, clip.left, clip.right);
    for (std::int64_t j = 0; j < h; ++j) {
        const std::int64_t sy = clip.top + j;
        std::uint32_t* row = out + static_cast<std::size_t>(j) * static_cast<std::size_t>(w);
        const bool rowInWindow = sy >= m_window.top && sy < m_window.bottom && winL < winR;
        if (!rowInWindow) {
            for (std::int64_t i = 0; i < w; ++i)
                row[i] = DesktopPixel(clip.left + i, sy);
            continue;
        }
        for (std::int64_t sx = clip.left; sx < winL; ++sx)
            row[sx - clip.left] = DesktopPixel(sx, sy);
        for (std::int64_t sx = winR; sx < clip.right; ++sx)
            row[sx - clip.left] = DesktopPixel(sx, sy);

        // The window's span: picture where there is one, background elsewhere.
        std::uint32_t* span = row + (winL - clip.left);
        const std::int64_t n = winR - winL;
        const std::int64_t py = offsetY + (sy - m_window.top);
        const std::int64_t px0 = offsetX + (winL - m_window.left);
        if (!m_picture || py < 0 || py >= m_picture->GetHeight()) {
            std::fill(span, span + n, m_background);
            continue;
        }
        const std::int64_t a = std::clamp<std::int64_t>(-px0, 0, n);                        // first picture pixel
        const std::int64_t b = std::clamp<std::int64_t>(m_picture->GetWidth() - px0, a, n); // end of picture
        std::fill(span, span + a, m_background);
        if (b > a)
            m_picture->ReadRow(px0 + a, py, b - a, span + a);
        std::fill(span + b, span + n, m_background);
    }

    if (m_bLoading && m_dragCount > 0)
        BlankLoadingTiles(clip, out);
    if (AreHoverControlsShown()) {
        const CRect& win = m_window;
        ScrollState scroll;
        if (m_picture && m_picture->GetWidth() > 0 && m_picture->GetHeight() > 0) {
            const double mapW = double(m_picture->GetWidth()), mapH = double(m_picture->GetHeight());
            scroll.shareX = double(win.Width()) / mapW;
            scroll.shareY = double(win.Height()) / mapH;
            scroll.atX = mapW > double(win.Width()) ? double(offsetX) / (mapW - double(win.Width())) : 0.0;
            scroll.atY = mapH > double(win.Height()) ? double(offsetY) / (mapH - double(win.Height())) : 0.0;
        }
        DrawHoverControls(m_hover, win, scroll, HoverControlsAlpha(m_hover, now - m_lastMotion), clip, out);
    }
    if (grabIndex == m_popupGrab)
        DrawPopup(clip, out);

    // The bitmap shares the buffer; while it lives the next grab takes a fresh one.
    std::shared_ptr<const void> storage = m_buffer;
    return std::make_unique<CScreenBitmap>(w, h, static_cast<std::size_t>(w) * 4,
                                           reinterpret_cast<const std::uint8_t*>(out), std::move(storage));
}

void CSimDesktop::BlankLoadingTiles(const CRect& clip, std::uint32_t* out) const
{
    const std::uint64_t now = Now();
    if (now >= m_dragEnd + m_loading.maxMs)
        return;
    std::int64_t offsetX = 0, offsetY = 0;
    MapOffsetAt(now, offsetX, offsetY);
    const std::int64_t t = std::max(1, m_loading.tileSize);
    const std::uint32_t spread = m_loading.maxMs >= m_loading.minMs ? m_loading.maxMs - m_loading.minMs + 1 : 1;
    const auto loaded = [&](std::int64_t tx, std::int64_t ty) {
        std::uint32_t h = std::uint32_t(tx) * 0x9E3779B1u ^ std::uint32_t(ty) * 0x85EBCA77u ^
                          std::uint32_t(m_dragCount) * 0xC2B2AE3Du;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        return now >= m_dragEnd + m_loading.minMs + h % spread;
    };
    const std::int64_t x0 = std::max(clip.left, m_window.left), x1 = std::min(clip.right, m_window.right);
    const std::int64_t y0 = std::max(clip.top, m_window.top), y1 = std::min(clip.bottom, m_window.bottom);
    const std::int64_t w = clip.Width();
    for (std::int64_t sy = y0; sy < y1; ++sy) {
        const std::int64_t ty = (offsetY + sy - m_window.top) / t;
        std::uint32_t* row = out + static_cast<std::size_t>((sy - clip.top) * w);
        for (std::int64_t sx = x0; sx < x1;) {
            const std::int64_t px = offsetX + sx - m_window.left;
            const std::int64_t tx = px >= 0 ? px / t : -((-px + t - 1) / t);
            const std::int64_t end = std::min(x1, sx + ((tx + 1) * t - px));
            if (!loaded(tx, ty))
                std::fill(row + (sx - clip.left), row + (end - clip.left), m_loading.colour);
            sx = end;
        }
    }
}

void CSimDesktop::DrawPopup(const CRect& clip, std::uint32_t* out) const
{
    const std::int64_t x0 = std::max(clip.left, m_popup.left), x1 = std::min(clip.right, m_popup.right);
    const std::int64_t y0 = std::max(clip.top, m_popup.top), y1 = std::min(clip.bottom, m_popup.bottom);
    for (std::int64_t sy = y0; sy < y1; ++sy)
        for (std::int64_t sx = x0; sx < x1; ++sx)
            out[static_cast<std::size_t>((sy - clip.top) * clip.Width() + (sx - clip.left))] = m_popupColour;
}

void CSimDesktop::Record(Event::Kind kind, int x, int y)
{
    if (m_bRecord)
        m_events.push_back(Event{kind, x, y});
}

void CSimDesktop::MoveTo(int x, int y)
{
    m_pointerX = std::clamp(x, 0, std::max(0, m_screen.cx - 1));
    m_pointerY = std::clamp(y, 0, std::max(0, m_screen.cy - 1));
    Record(Event::Move, m_pointerX, m_pointerY);
    if (InWindow(m_pointerX, m_pointerY)) {
        m_bHoverSeen = true;
        m_lastMotion = Now();
    }
    if (m_bDragging)
        m_glideTracker.Move(Now(), m_pointerX, m_pointerY);
    if (m_bDragging && m_bAwaitingPickup) {
        if (std::abs(m_pointerX - m_anchorX) + std::abs(m_pointerY - m_anchorY) >= m_pickupTolerance) {
            m_bAwaitingPickup = false;
            m_anchorX = m_pointerX;
            m_anchorY = m_pointerY;
        }
        return;
    }
    if (m_bDragging)
        ApplyDrag(false);
}

void CSimDesktop::LeftButtonDown()
{
    Record(Event::Down, m_pointerX, m_pointerY);
    if (m_bButtonDown)
        return;
    m_bButtonDown = true;
    if (!InWindow(m_pointerX, m_pointerY))
        return;
    StopGlide();
    const int index = m_dragCount++;
    m_currentFault = m_hasAllFault ? m_allFault : DragFault{};
    if (auto it = m_faults.find(index); it != m_faults.end())
        m_currentFault = it->second;
    if (m_currentFault.lost || m_pressPause < m_leastPressPause)
        return;
    if (m_currentFault.lateMs > 0 || !m_late.empty()) {
        if (!m_bHeld && m_late.empty()) {
            m_shownX = m_offsetX;
            m_shownY = m_offsetY;
        }
        m_bHeld = true;
    }
    m_bDragging = true;
    m_anchorX = m_pointerX;
    m_anchorY = m_pointerY;
    m_anchorOffsetX = m_offsetX;
    m_anchorOffsetY = m_offsetY;
    m_bAwaitingPickup = m_pickupTolerance >= 0;
    m_glideTracker.Press(Now(), m_pointerX, m_pointerY);
}

void CSimDesktop::LeftButtonUp()
{
    Record(Event::Up, m_pointerX, m_pointerY);
    if (m_bDragging) {
        if (!m_bAwaitingPickup) { // a drag never picked up leaves the map where it was
            ApplyDrag(true);
            if (m_bGlideOn) {
                // No time passes here during the hold: the map reckons the speed as if the
                // release came that much later, so a hold as long as its window leaves no speed.
                m_glide = m_glideTracker.Release(m_glideLaw, Now() + std::uint64_t(m_releaseHold.count()));
                m_glideStart = Now();
                m_bGliding = !m_glide.IsZero();
                m_glideCount += m_bGliding;
            }
        }
        m_dragEnd = Now();
        if (m_bHeld) {
            const std::uint64_t after = m_late.empty() ? 0 : m_late.back().showAt;
            m_late.push_back(LateOffset{std::max(m_dragEnd + m_currentFault.lateMs, after), m_offsetX, m_offsetY});
            m_bHeld = false;
        }
    }
    m_bDragging = false;
    m_bButtonDown = false;
}

void CSimDesktop::ApplyDrag(bool bFinal)
{
    const std::int64_t dx = std::int64_t(m_pointerX) - m_anchorX;
    const std::int64_t dy = std::int64_t(m_pointerY) - m_anchorY;
    // Dragging the pointer left shows the part of the map further right.
    std::int64_t ox = m_anchorOffsetX - dx;
    std::int64_t oy = m_anchorOffsetY - dy;
    if (bFinal && m_currentFault.slip != 0) {
        if (dx != 0)
            ox -= dx > 0 ? m_currentFault.slip : -m_currentFault.slip;
        if (dy != 0)
            oy -= dy > 0 ? m_currentFault.slip : -m_currentFault.slip;
    }
    if (bFinal) {
        ox += m_currentFault.slipX;
        oy += m_currentFault.slipY;
    }
    if (m_bClamp)
        ClampOffset(ox, oy);
    m_offsetX = ox;
    m_offsetY = oy;
}

void CSimDesktop::ClampOffset(std::int64_t& x, std::int64_t& y) const
{
    if (!m_picture)
        return;
    const std::int64_t maxX = std::max<std::int64_t>(0, m_picture->GetWidth() - m_window.Width());
    const std::int64_t maxY = std::max<std::int64_t>(0, m_picture->GetHeight() - m_window.Height());
    x = std::clamp<std::int64_t>(x, 0, maxX);
    y = std::clamp<std::int64_t>(y, 0, maxY);
}

void CSimDesktop::ShowPointer(bool bShow)
{
    m_bPointerShown = bShow;
    Record(bShow ? Event::Show : Event::Hide, m_pointerX, m_pointerY);
}

void CSimDesktop::BringToFront()
{
    ++m_frontCount;
    Record(Event::Front, 0, 0);
}
