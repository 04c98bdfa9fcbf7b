// CRegionPicker: framing the capture region on a still picture of the screen, for window systems
// that do not tell a client where its windows stand (Wayland, and XWayland on sway and its kin),
// so the framing window's position cannot give the region. The picture is a grab of the whole
// screen taken just before; the dialog covers the output full screen and shows it, with the region
// given first drawn on it. The user drags a new rectangle; Enter takes it, Escape leaves the region
// as it was. Every number is in the picture's pixels, which are the pixels a grab takes, whatever
// the output's scale: a point of the window is mapped by the ratio of the picture's size to the
// window's. The rectangle takes in the window's unit under the press and the one under the
// pointer, as its frame is drawn: a drag to the screen's last column and row takes them in.
#pragma once

#include <memory>
#include <optional>

#include <QDialog>
#include <QImage>
#include <QPointF>

#include "platform/rect.h"

class IScreen;

class CRegionPicker : public QDialog {
public:
    // still: the screen as grabbed; rcStart: the region shown first (may be empty), in its pixels.
    CRegionPicker(QImage still, const CRect& rcStart, QWidget* pParent = nullptr);

    // The rectangle framed so far, clipped to the picture.
    CRect GetRegion() const { return m_rc; }

    // Grabs the whole screen through pScreen and runs the picker full screen on it. The region
    // framed, or nothing when the user cancels or the screen cannot be grabbed (then a message
    // says so).
    static std::optional<CRect> Pick(IScreen* pScreen, const CRect& rcStart, QWidget* pParent = nullptr);

    // The picture pixels under a window point, for a window of size window over a picture of size
    // picture: those of the window's unit (a pixel at scale 1, a point of two pixels at scale 2)
    // that holds the point, each edge scaled by the ratio of the sizes and rounded. A point
    // outside the window counts as in the unit at its edge.
    static CRect PixelsAt(const QPointF& pos, const QSizeF& window, const QSize& picture);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    CRect PixelsAt(const QPointF& pos) const;
    QRectF WindowRectOf(const CRect& rc) const;
    void DragTo(const QPointF& pos);

    QImage m_still;
    CRect m_rc;
    std::optional<CRect> m_anchor; // the pixels under the press, while the button is down
};
