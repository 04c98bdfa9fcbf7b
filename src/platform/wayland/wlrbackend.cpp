#include "platform/wayland/wlrbackend.h"

#include <cstdlib>

#include "platform/qt/qtsocketpump.h"
#include "platform/wayland/swayhotkeys.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/wayland/wlrpointer.h"
#include "platform/wayland/wlrscreen.h"
#include "text/uitext.h"

CWlrBackend::CWlrBackend() = default;

CWlrBackend::~CWlrBackend()
{
    // The pump watches the hotkeys' socket: it goes first.
    m_pHotKeyPump.reset();
    m_pHotKeys.reset();
}

bool CWlrBackend::Open()
{
    m_bFinal = false;
    m_connection = CWaylandConnection::Open(&m_reason);
    if (!m_connection)
        return false;
    if (!m_connection->GetScreencopy() || !m_connection->GetOutput()) {
        m_reason = QT_TRANSLATE_NOOP("Tr", "合成器不提供 wlroots 的屏幕复制接口（zwlr_screencopy_manager_v1）。");
        return false;
    }
    if (!m_connection->GetVirtualPointer()) {
        m_reason = QT_TRANSLATE_NOOP("Tr", "合成器不提供 wlroots 的虚拟指针接口（zwlr_virtual_pointer_manager_v1）。");
        return false;
    }
    // From here on the compositor is wlroots: what it refuses, no other way would do better.
    m_bFinal = true;
    if (!m_connection->IsUpright()) {
        m_reason =
            QT_TRANSLATE_NOOP("Tr", "显示器的方向被旋转或翻转了，抓图只能在方向正常的显示器上抓图。"
                                    "请把它的方向设为正常（sway：output 名称 transform normal），然后重新启动抓图。");
        return false;
    }
    m_pScreen = std::make_unique<CWlrScreen>(m_connection);
    if (!m_pScreen->Grab(CRect(0, 0, 1, 1))) {
        m_reason = QT_TRANSLATE_NOOP("Tr", "合成器的屏幕复制（zwlr_screencopy_manager_v1）没有送回可用的画面。");
        m_pScreen.reset();
        return false;
    }
    m_bFinal = false;
    m_pPointer = std::make_unique<CWlrPointer>(m_connection);
    return true;
}

const char* CWlrBackend::GetMessagePlatform() const
{
    return WaylandMessagePlatform();
}

bool CWlrBackend::Start(const PlatformHost& host, std::string* /*pText*/)
{
    if (!m_pScreen)
        return false;
    StartTimer(host);
    m_notices.clear();
    const char* socketPath = std::getenv("SWAYSOCK");
    if (socketPath && *socketPath)
        m_pHotKeys = CSwayHotKeyService::Create(socketPath);
    if (m_pHotKeys) {
        m_pHotKeyPump = std::make_unique<CQtSocketPump>(*m_pHotKeys);
    } else {
        m_notices.push_back({HotKeysByCommandLineText(TrText(
                                 QT_TRANSLATE_NOOP("Tr", "这个合成器不让抓图注册全局热键（sway 的 IPC 没有应答）。"))),
                             false});
    }
    return true;
}

IHotKeyService* CWlrBackend::GetHotKeyService()
{
    return m_pHotKeys.get();
}

HotKeyReach CWlrBackend::GetHotKeyReach() const
{
    return {m_pHotKeys ? HotKeyDelivery::SwayBinding : HotKeyDelivery::CommandLine, {}};
}

IScreen* CWlrBackend::GetScreen()
{
    return m_pScreen.get();
}

IPointer* CWlrBackend::GetPointer()
{
    return m_pPointer.get();
}
