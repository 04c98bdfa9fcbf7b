#include "platform/x11/x11mainwindow.h"

#include "platform/x11/x11connection.h"
#include "platform/x11/x11hotkeys.h"
#include "platform/x11/x11window.h"

CX11MainWindow::CX11MainWindow(QWidget* pWindow, std::shared_ptr<CX11Connection> connection,
                               const CX11HotKeyService* pHotKeys)
    : CQtMainWindow(pWindow), m_connection(std::move(connection)), m_pHotKeys(pHotKeys)
{}

void CX11MainWindow::BringToFront()
{
    CQtMainWindow::BringToFront();
    QWidget* pWindow = GetWindow();
    if (pWindow && m_connection)
        X11ActivateWindow(*m_connection, static_cast<unsigned long>(pWindow->winId()),
                          m_pHotKeys ? m_pHotKeys->GetLastPressTime() : 0);
}
