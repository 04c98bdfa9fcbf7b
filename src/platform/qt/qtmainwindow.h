// CQtMainWindow: the main window as the capture needs it: brought in front of the map program
// when a capture has finished, so the user sees the result. A window system that wants more than
// the toolkit's request (X11 asks its window manager on the user's behalf) derives from it.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/mainwindow.h"

class CQtMainWindow : public IMainWindow {
public:
    // pWindow: the main window (not owned; it may go away first).
    explicit CQtMainWindow(QWidget* pWindow);

    // Shows the window again if it was minimized or hidden, raises and activates it.
    void BringToFront() override;

protected:
    // The top-level window, null once it has gone.
    QWidget* GetWindow() const { return m_pWindow ? m_pWindow->window() : nullptr; }

private:
    QPointer<QWidget> m_pWindow;
};
