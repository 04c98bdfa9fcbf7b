#include "app/x11services.h"

#include "platform/x11/qthotkeypump.h"
#include "platform/x11/qtmainwindow.h"
#include "platform/x11/qtmainwindowtimer.h"
#include "platform/x11/x11hotkeys.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"
#include "platform/x11/x11windowrects.h"

CX11Services::CX11Services() = default;

CX11Services::~CX11Services()
{
    // The pump watches the hotkeys' connection: it goes first.
    hotKeyPump.reset();
    hotKeys.reset();
}

bool CX11Services::Create(std::shared_ptr<CX11Connection> conn, X11Diagnosis* pDiag)
{
    connection = std::move(conn);
    if (!connection)
        return false;
    screen = std::make_unique<CX11Screen>(connection);
    pointer = std::make_unique<CX11Pointer>(connection);
    locks = std::make_unique<CX11LockState>(connection);
    windowRects = std::make_unique<CX11WindowRects>(connection);
    timer = std::make_unique<CQtMainWindowTimer>();
    hotKeys = CX11HotKeyService::Create(pDiag);
    if (hotKeys)
        hotKeyPump = std::make_unique<CQtHotKeyPump>(*hotKeys);
    return true;
}

void CX11Services::AttachMainWindow(QWidget* pWindow)
{
    mainWindow = std::make_unique<CQtMainWindow>(pWindow, connection, hotKeys.get());
}
