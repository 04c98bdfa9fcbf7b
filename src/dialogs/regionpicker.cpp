#include "dialogs/regionpicker.h"

#include <algorithm>
#include <cmath>

#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "framework/messagebox.h"
#include "framework/uilanguage.h"
#include "platform/screen.h"

CRegionPicker::CRegionPicker(QImage still, const CRect& rcStart, QWidget* pParent)
    : QDialog(pParent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_still(std::move(still))
{
    setWindowTitle(Tr::tr("设定抓图区域"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(false);
    const CRect rc(std::max(rcStart.left, 0), std::max(rcStart.top, 0), std::min(rcStart.right, m_still.width()),
                   std::min(rcStart.bottom, m_still.height()));
    if (!rc.IsRectEmpty())
        m_rc = rc;
}

CRect CRegionPicker::PixelsAt(const QPointF& pos, const QSizeF& window, const QSize& picture)
{
    if (window.isEmpty() || picture.isEmpty())
        return CRect();
    // The unit's edges k and k + 1 of the window; edge k lies on pixel edge k times the ratio.
    const auto span = [](double v, double from, int to) {
        const int units = std::max(1, static_cast<int>(std::ceil(from)));
        const int k = std::clamp(static_cast<int>(std::floor(v)), 0, units - 1);
        const auto edge = [&](int unit) { return std::clamp(static_cast<int>(std::lround(unit * to / from)), 0, to); };
        return std::pair<int, int>(edge(k), std::max(edge(k + 1), edge(k) + 1));
    };
    const auto [left, right] = span(pos.x(), window.width(), picture.width());
    const auto [top, bottom] = span(pos.y(), window.height(), picture.height());
    return CRect(left, top, std::min(right, picture.width()), std::min(bottom, picture.height()));
}

CRect CRegionPicker::PixelsAt(const QPointF& pos) const
{
    return PixelsAt(pos, QSizeF(size()), m_still.size());
}

QRectF CRegionPicker::WindowRectOf(const CRect& rc) const
{
    if (m_still.isNull())
        return QRectF();
    const double sx = width() / static_cast<double>(m_still.width());
    const double sy = height() / static_cast<double>(m_still.height());
    return QRectF(QPointF(rc.left * sx, rc.top * sy), QPointF(rc.right * sx, rc.bottom * sy));
}

void CRegionPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), m_still);
    const QRectF sel = WindowRectOf(m_rc);
    // Outside the region dimmed, so the rectangle stands out on any map.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath inside;
    inside.addRect(sel);
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 90));
    if (!m_rc.IsRectEmpty()) {
        // White under red dashes: seen on a map of any colour.
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(sel.adjusted(0, 0, -1, -1));
        painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashLine));
        painter.drawRect(sel.adjusted(0, 0, -1, -1));
    }
    const QString text = Tr::tr("按住鼠标拖出抓图区域：左 %1  上 %2  右 %3  下 %4（屏幕像素）。回车确定，Esc 取消。")
                             .arg(m_rc.left)
                             .arg(m_rc.top)
                             .arg(m_rc.right)
                             .arg(m_rc.bottom);
    QFont font = painter.font();
    font.setPointSize(std::max(font.pointSize(), 11));
    painter.setFont(font);
    QRect box = painter.fontMetrics().boundingRect(rect().adjusted(20, 0, -20, 0), Qt::TextWordWrap, text);
    box.adjust(-10, -6, 10, 6);
    // At the top, or at the bottom when the region is under it.
    box.moveTo((width() - box.width()) / 2, 12);
    if (sel.intersects(QRectF(box)))
        box.moveBottom(height() - 12);
    painter.fillRect(box, QColor(255, 255, 225, 235));
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
}

void CRegionPicker::DragTo(const QPointF& pos)
{
    if (!m_anchor)
        return;
    const CRect p = PixelsAt(pos);
    // Until the pointer leaves the unit it was pressed on, a click, not a region.
    if (p == *m_anchor)
        m_rc = CRect(p.left, p.top, p.left, p.top);
    else
        m_rc = CRect(std::min(m_anchor->left, p.left), std::min(m_anchor->top, p.top),
                     std::max(m_anchor->right, p.right), std::max(m_anchor->bottom, p.bottom));
    update();
}

void CRegionPicker::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    m_anchor = PixelsAt(pEvent->position());
    DragTo(pEvent->position());
}

void CRegionPicker::mouseMoveEvent(QMouseEvent* pEvent)
{
    DragTo(pEvent->position());
}

void CRegionPicker::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    DragTo(pEvent->position());
    m_anchor.reset();
}

void CRegionPicker::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An empty rectangle is no region: Enter waits for one.
        if (!m_rc.IsRectEmpty())
            accept();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(pEvent);
    }
}

std::optional<CRect> CRegionPicker::Pick(IScreen* pScreen, const CRect& rcStart, QWidget* pParent)
{
    std::unique_ptr<CScreenBitmap> pBitmap;
    if (pScreen) {
        const ScreenSize size = pScreen->GetScreenSize();
        pBitmap = pScreen->Grab(CRect(0, 0, size.cx, size.cy));
    }
    if (!pBitmap) {
        AfxMessageBox(Tr::tr("无法截取屏幕，不能在屏幕图像上框选抓图区域。请直接填入抓图区域的四个数字。"), MB_OK,
                      pParent);
        return std::nullopt;
    }
    // Bytes blue, green, red, unused: the toolkit's 32-bit RGB in memory on this machine's order.
    QImage still =
        QImage(pBitmap->GetBits(), static_cast<int>(pBitmap->GetWidth()), static_cast<int>(pBitmap->GetHeight()),
               static_cast<qsizetype>(pBitmap->GetStride()), QImage::Format_RGB32)
            .copy();
    pBitmap.reset();
    CRegionPicker picker(std::move(still), rcStart, pParent);
    picker.setWindowState(Qt::WindowFullScreen);
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.GetRegion();
}
