#include "platform/kwin/kwinbackend.h"

#include <map>

#include "platform/kwin/kglobalaccelhotkeys.h"
#include "platform/kwin/kwinfakeinput.h"
#include "platform/kwin/kwinpointer.h"
#include "platform/kwin/kwinscreen.h"
#include "platform/wayland/waylandconnection.h"
#include "text/uitext.h"

namespace {

// KWin keeps its screenshots and its fake input to the programs its desktop entries name.
const char kNotTrusted[] = QT_TRANSLATE_NOOP(
    "Tr", "KWin 不信任这个抓图程序，不让它截屏（ScreenShot2）和模拟鼠标拖动地图（fake input）：KWin 只让桌面文件中"
          "声明了这些权限的程序使用它们。\n"
          "  请用软件包安装抓图，从菜单或 /usr/bin/tilmak 启动（软件包的 tilmak.desktop 声明了权限）；"
          "若从别处运行抓图，把 tilmak.desktop 复制到 ~/.local/share/applications，将其中 Exec= 后的程序名"
          "改为这个抓图程序的完整路径，然后重新启动抓图。");

} // namespace

CKWinBackend::CKWinBackend() = default;

CKWinBackend::~CKWinBackend()
{
    // The hotkeys' actions go while the bus still answers; the pointer before its input.
    m_pHotKeys.reset();
    m_pPointer.reset();
    m_pScreen.reset();
    m_input.reset();
}

bool CKWinBackend::Open()
{
    m_connection = CWaylandConnection::Open(&m_reason);
    if (!m_connection)
        return false;
    if (!m_connection->GetOutput()) {
        m_reason = QT_TRANSLATE_NOOP("Tr", "KWin 没有报告任何显示器。");
        return false;
    }
    m_input = CKWinFakeInput::Bind(m_connection);
    if (!m_input) {
        m_reason = kNotTrusted;
        return false;
    }
    m_pScreen = std::make_unique<CKWinScreen>(m_connection);
    KWinGrabError error = KWinGrabError::None;
    std::string detail;
    if (!m_pScreen->Grab(CRect(0, 0, 1, 1), &error, &detail)) {
        switch (error) {
        case KWinGrabError::NotAuthorized:
            m_reason = kNotTrusted;
            break;
        case KWinGrabError::NoService:
            m_reason = QT_TRANSLATE_NOOP("Tr", "KWin 没有在会话总线上提供截屏接口（org.kde.KWin.ScreenShot2）。");
            break;
        case KWinGrabError::WrongPicture:
            m_reason = QT_TRANSLATE_NOOP("Tr", "KWin 截屏得到的画面与所要的区域大小不同：显示器设置了缩放。"
                                               "请在系统设置中把显示器的缩放设为 100%，然后重新启动抓图。");
            break;
        case KWinGrabError::None:
        case KWinGrabError::Failed:
            m_reason = QT_TRANSLATE_NOOP("Tr", "KWin 的截屏接口（org.kde.KWin.ScreenShot2）没有送回画面。");
            break;
        }
        m_pScreen.reset();
        return false;
    }
    m_pPointer = std::make_unique<CKWinPointer>(m_input);
    return true;
}

const char* CKWinBackend::GetMessagePlatform() const
{
    return WaylandMessagePlatform();
}

bool CKWinBackend::Start(const PlatformHost& host, std::string* /*pText*/)
{
    if (!m_pScreen)
        return false;
    StartTimer(host);
    m_notices.clear();
    // The desktop's shortcut settings list each action by what it does.
    std::map<int, std::string> names;
    for (const PlatformHotKey& key : host.hotKeys)
        names[key.id] = key.description;
    m_pHotKeys = CKGlobalAccelHotKeys::Create([names](int id) {
        const auto it = names.find(id);
        return it == names.end() ? std::string() : it->second;
    });
    if (!m_pHotKeys)
        m_notices.push_back({HotKeysByCommandLineText(TrText(QT_TRANSLATE_NOOP(
                                 "Tr", "KDE 的全局快捷键服务（kglobalaccel）没有应答，抓图无法注册全局热键。"))),
                             false});
    return true;
}

IHotKeyService* CKWinBackend::GetHotKeyService()
{
    return m_pHotKeys.get();
}

HotKeyReach CKWinBackend::GetHotKeyReach() const
{
    return {m_pHotKeys ? HotKeyDelivery::KGlobalAccel : HotKeyDelivery::CommandLine, {}};
}

IScreen* CKWinBackend::GetScreen()
{
    return m_pScreen.get();
}

IPointer* CKWinBackend::GetPointer()
{
    return m_pPointer.get();
}
