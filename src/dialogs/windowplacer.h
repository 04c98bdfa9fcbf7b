// CWindowPlacer: brings a top-level window's outer rectangle (frame included) to a rectangle of
// screen pixels, however the window manager frames it and reads positions. It asks for the client
// rectangle the current frame calls for, watches where the window lands, and asks again by the
// difference until the outer rectangle is exactly there, a few times at most. It works on a short
// timer, so the toolkit's own requests (showing the window) reach the server in between.
//
// CHiddenInPlace hides a window for its lifetime and shows it again where it stood: window
// managers place a window that is shown again as if it were new.
#pragma once

#include <functional>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/rect.h"
#include "platform/windowrects.h"

class CWindowPlacer : public QObject {
public:
    CWindowPlacer(QWidget* pWindow, IWindowRects* pRects);

    // Starts placing; a placement under way gives way to the new one.
    void Place(const CRect& rc);
    bool IsPlacing() const { return m_timer.isActive(); }
    // Whether the window may take any size in screen pixels (IWindowRects::AllowEverySize).
    void SetAnySize(bool bAnySize) { m_bAnySize = bAnySize; }
    // Called once a placement has ended, landed or given up.
    std::function<void()> onPlaced;

    // Places pWindow (shown or about to be) on rc without waiting; the placer goes with the window
    // or when it is done.
    static void PlaceLater(QWidget* pWindow, IWindowRects* pRects, const CRect& rc);

private:
    void Tick();
    void Stop();

    QPointer<QWidget> m_pWindow;
    IWindowRects* m_pRects;
    QTimer m_timer;
    QElapsedTimer m_clock;
    CRect m_target;
    CRect m_asked;        // the client rectangle asked for last
    CRect m_outerAtAsk;   // the outer rectangle when it was asked for
    CRect m_extentsAtAsk; // and the frame then
    WindowRects m_last;   // the rectangles at the last tick
    int m_nStillTicks = 0;
    qint64 m_landedAt = -1; // when the outer rectangle was last found where it belongs
    qint64 m_askedAt = 0;
    int m_nAsks = 0;
    bool m_bDeleteWhenDone = false;
    bool m_bAnySize = false;
};

class CHiddenInPlace {
public:
    CHiddenInPlace(QWidget* pWindow, IWindowRects* pRects);
    ~CHiddenInPlace();
    CHiddenInPlace(const CHiddenInPlace&) = delete;
    CHiddenInPlace& operator=(const CHiddenInPlace&) = delete;

private:
    QPointer<QWidget> m_pWindow;
    IWindowRects* m_pRects;
    WindowRects m_rects;
    bool m_bKnown = false;
};
