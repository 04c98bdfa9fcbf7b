#include "app/waylandservices.h"

#include <cstdlib>

#include "platform/wayland/qtsocketpump.h"
#include "platform/wayland/swayhotkeys.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrpointer.h"
#include "platform/wayland/wlrscreen.h"
#include "platform/x11/qtmainwindow.h"
#include "platform/x11/qtmainwindowtimer.h"
#include "text/uitext.h"

CWaylandServices::CWaylandServices() = default;

CWaylandServices::~CWaylandServices()
{
    // The pump watches the hotkeys' socket: it goes first.
    hotKeyPump.reset();
    hotKeys.reset();
}

bool CWaylandServices::Create(std::string* pReason, bool* pFinal)
{
    if (pFinal)
        *pFinal = false;
    connection = CWaylandConnection::Open(pReason);
    if (!connection)
        return false;
    if (!connection->GetScreencopy() || !connection->GetOutput()) {
        *pReason = QT_TRANSLATE_NOOP("Tr", "合成器不提供 wlroots 的屏幕复制接口（zwlr_screencopy_manager_v1）。");
        return false;
    }
    if (!connection->GetVirtualPointer()) {
        *pReason = QT_TRANSLATE_NOOP("Tr", "合成器不提供 wlroots 的虚拟指针接口（zwlr_virtual_pointer_manager_v1）。");
        return false;
    }
    // From here on the compositor is wlroots: what it refuses, no other way would do better.
    if (pFinal)
        *pFinal = true;
    if (!connection->IsUpright()) {
        *pReason =
            QT_TRANSLATE_NOOP("Tr", "显示器的方向被旋转或翻转了，抓图只能在方向正常的显示器上抓图。"
                                    "请把它的方向设为正常（sway：output 名称 transform normal），然后重新启动抓图。");
        return false;
    }
    screen = std::make_unique<CWlrScreen>(connection);
    if (!screen->Grab(CRect(0, 0, 1, 1))) {
        *pReason = QT_TRANSLATE_NOOP("Tr", "合成器的屏幕复制（zwlr_screencopy_manager_v1）没有送回可用的画面。");
        screen.reset();
        return false;
    }
    if (pFinal)
        *pFinal = false;
    pointer = std::make_unique<CWlrPointer>(connection);
    timer = std::make_unique<CQtMainWindowTimer>();
    return true;
}

bool CWaylandServices::CreateHotKeys()
{
    const char* socketPath = std::getenv("SWAYSOCK");
    if (!socketPath || !*socketPath)
        return false;
    hotKeys = CSwayHotKeyService::Create(socketPath);
    if (!hotKeys)
        return false;
    CSwayHotKeyService* pService = hotKeys.get();
    hotKeyPump = std::make_unique<CQtSocketPump>(
        pService->GetFileDescriptor(), [pService] { pService->ProcessPendingEvents(); },
        [pService] { return pService->HasQueuedEvents(); });
    return true;
}

void CWaylandServices::AttachMainWindow(QWidget* pWindow)
{
    mainWindow = std::make_unique<CQtMainWindow>(pWindow);
}
