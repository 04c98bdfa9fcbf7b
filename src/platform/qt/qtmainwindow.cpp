#include "platform/qt/qtmainwindow.h"

CQtMainWindow::CQtMainWindow(QWidget* pWindow) : m_pWindow(pWindow) {}

void CQtMainWindow::BringToFront()
{
    QWidget* pWindow = GetWindow();
    if (!pWindow)
        return;
    if (pWindow->isMinimized())
        pWindow->setWindowState(pWindow->windowState() & ~Qt::WindowMinimized);
    pWindow->show();
    pWindow->raise();
    pWindow->activateWindow();
    // The mosaic has changed behind the map program. Without a window manager the window is
    // raised but never activated, so it would not repaint on activation: ask for it here.
    pWindow->update();
    for (QWidget* pChild : pWindow->findChildren<QWidget*>())
        pChild->update();
}
