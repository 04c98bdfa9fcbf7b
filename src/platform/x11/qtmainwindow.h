// CQtMainWindow: the main window as the capture needs it: brought in front of the map program
// when a capture has finished, so the user sees the result.
#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "platform/mainwindow.h"

class CX11Connection;
class CX11HotKeyService;

class CQtMainWindow : public IMainWindow {
public:
    // pWindow: the main window (not owned; it may go away first). With a connection the request
    // also goes to the window manager on the user's behalf, dated by the last hotkey press of
    // pHotKeys when given.
    explicit CQtMainWindow(QWidget* pWindow, std::shared_ptr<CX11Connection> connection = {},
                           const CX11HotKeyService* pHotKeys = nullptr);

    // Shows the window again if it was minimized or hidden, raises and activates it.
    void BringToFront() override;

private:
    QPointer<QWidget> m_pWindow;
    std::shared_ptr<CX11Connection> m_connection;
    const CX11HotKeyService* m_pHotKeys;
};
