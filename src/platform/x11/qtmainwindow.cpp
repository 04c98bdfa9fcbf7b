#include "platform/x11/qtmainwindow.h"

#include "platform/x11/x11connection.h"
#include "platform/x11/x11hotkeys.h"
#include "platform/x11/x11window.h"

CQtMainWindow::CQtMainWindow(QWidget* pWindow, std::shared_ptr<CX11Connection> connection,
                             const CX11HotKeyService* pHotKeys)
    : m_pWindow(pWindow), m_connection(std::move(connection)), m_pHotKeys(pHotKeys)
{}

void CQtMainWindow::BringToFront()
{
    if (!m_pWindow)
        return;
    QWidget* pWindow = m_pWindow->window();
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
    if (m_connection)
        X11ActivateWindow(*m_connection, static_cast<unsigned long>(pWindow->winId()),
                          m_pHotKeys ? m_pHotKeys->GetLastPressTime() : 0);
}
