// CX11MainWindow: the main window brought to the front on X11: besides the toolkit's request, the
// window manager is asked on the user's behalf, dated by the user's last hotkey press, since window
// managers refuse a plain request from a program the user is not working in.
#pragma once

#include <memory>

#include "platform/qt/qtmainwindow.h"

class CX11Connection;
class CX11HotKeyService;

class CX11MainWindow : public CQtMainWindow {
public:
    // pHotKeys, when given, dates the request by its last press.
    CX11MainWindow(QWidget* pWindow, std::shared_ptr<CX11Connection> connection,
                   const CX11HotKeyService* pHotKeys = nullptr);

    void BringToFront() override;

private:
    std::shared_ptr<CX11Connection> m_connection;
    const CX11HotKeyService* m_pHotKeys;
};
