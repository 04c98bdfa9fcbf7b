#include "dialogs/screenrect.h"

#include <climits>
#include <cmath>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

std::int32_t ClampToInt32(double v)
{
    const double r = std::round(v);
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<std::int32_t>(r);
}

// The screen a rectangle of screen pixels lies on: the one whose pixels hold its top-left
// corner, else the primary one.
QScreen* ScreenOfPhysical(const CRect& rc)
{
    for (QScreen* pScreen : QGuiApplication::screens()) {
        const QRect logical = pScreen->geometry();
        const CRect physical = PhysicalFromLogical(logical, logical.topLeft(), pScreen->devicePixelRatio());
        if (rc.left >= physical.left && rc.left < physical.right && rc.top >= physical.top && rc.top < physical.bottom)
            return pScreen;
    }
    return QGuiApplication::primaryScreen();
}

double RatioOf(const QWidget* pWindow, const QScreen* pScreen)
{
    if (const QWindow* pHandle = pWindow->windowHandle())
        return pHandle->devicePixelRatio();
    return pScreen ? pScreen->devicePixelRatio() : 1.0;
}

} // namespace

CRect PhysicalFromLogical(const QRect& rc, const QPoint& origin, double dpr)
{
    const double left = origin.x() + (rc.x() - origin.x()) * dpr;
    const double top = origin.y() + (rc.y() - origin.y()) * dpr;
    const std::int32_t l = ClampToInt32(left);
    const std::int32_t t = ClampToInt32(top);
    const std::int32_t w = ClampToInt32(rc.width() * dpr);
    const std::int32_t h = ClampToInt32(rc.height() * dpr);
    return CRect(l, t, ClampToInt32(double(l) + w), ClampToInt32(double(t) + h));
}

QRect LogicalFromPhysical(const CRect& rc, const QPoint& origin, double dpr)
{
    if (!(dpr > 0))
        dpr = 1.0;
    const int x = static_cast<int>(std::lround(origin.x() + (double(rc.left) - origin.x()) / dpr));
    const int y = static_cast<int>(std::lround(origin.y() + (double(rc.top) - origin.y()) / dpr));
    const int w = static_cast<int>(std::lround(double(rc.Width()) / dpr));
    const int h = static_cast<int>(std::lround(double(rc.Height()) / dpr));
    return QRect(x, y, w, h);
}

CRect GetWindowRectPhysical(const QWidget* pWindow, IWindowRects* pRects)
{
    WindowRects rects;
    if (pRects && pWindow->isVisible() && pRects->GetRects(static_cast<std::uint64_t>(pWindow->winId()), rects))
        return rects.outer;
    const QScreen* pScreen = pWindow->screen();
    const QPoint origin = pScreen ? pScreen->geometry().topLeft() : QPoint();
    return PhysicalFromLogical(pWindow->frameGeometry(), origin, RatioOf(pWindow, pScreen));
}

void SetWindowRectPhysical(QWidget* pWindow, const CRect& rc)
{
    const QScreen* pScreen = ScreenOfPhysical(rc);
    const QPoint origin = pScreen ? pScreen->geometry().topLeft() : QPoint();
    const double dpr = pScreen ? pScreen->devicePixelRatio() : 1.0;
    const QRect outer = LogicalFromPhysical(rc, origin, dpr);
    // Qt sizes a window without its frame and moves it by its frame's corner.
    const QRect frame = pWindow->frameGeometry();
    const QRect client = pWindow->geometry();
    const int extraW = pWindow->isVisible() ? frame.width() - client.width() : 0;
    const int extraH = pWindow->isVisible() ? frame.height() - client.height() : 0;
    pWindow->resize(std::max(1, outer.width() - extraW), std::max(1, outer.height() - extraH));
    pWindow->move(outer.topLeft());
}
