// Window rectangles in the screen's own pixels. The capture region is a rectangle of screen pixels
// (what a grab reads), while Qt places windows in logical coordinates that a scaled screen
// multiplies by its device pixel ratio. These functions convert between the two the way Qt maps a
// window's geometry to the screen: positions scaled from the screen's origin, sizes scaled on
// their own, each rounded to the nearest pixel.
#pragma once

#include <QPoint>
#include <QRect>

#include "platform/rect.h"
#include "platform/windowrects.h"

class QWidget;

// The logical rectangle rc on a screen whose top-left corner is at origin (the same point in
// both systems) and whose ratio is dpr, in screen pixels.
CRect PhysicalFromLogical(const QRect& rc, const QPoint& origin, double dpr);
// The logical rectangle that covers the screen pixels of rc as closely as the ratio allows.
QRect LogicalFromPhysical(const CRect& rc, const QPoint& origin, double dpr);

// A window's outer rectangle (frame and title bar included, as far as the window system tells
// them) in screen pixels: as the window system has it when pRects is given and can tell, else
// worked out from the toolkit's geometry.
CRect GetWindowRectPhysical(const QWidget* pWindow, IWindowRects* pRects = nullptr);
// Places a window so that its outer rectangle is rc, in screen pixels. Before the window manager
// has framed the window its frame counts as nothing; SetWindowRectPhysical may be called again
// once it has.
void SetWindowRectPhysical(QWidget* pWindow, const CRect& rc);
