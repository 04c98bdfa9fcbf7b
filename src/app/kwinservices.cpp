#include "app/kwinservices.h"

#include "platform/kwin/kglobalaccelhotkeys.h"
#include "platform/kwin/kwinfakeinput.h"
#include "platform/kwin/kwinpointer.h"
#include "platform/kwin/kwinscreen.h"
#include "platform/wayland/waylandconnection.h"
#include "platform/x11/qtmainwindow.h"
#include "platform/x11/qtmainwindowtimer.h"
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

CKWinServices::CKWinServices() = default;

CKWinServices::~CKWinServices()
{
    // The hotkeys' actions go while the bus still answers; the pointer before its input.
    hotKeys.reset();
    pointer.reset();
    screen.reset();
    input.reset();
}

bool CKWinServices::Create(std::string* pReason)
{
    connection = CWaylandConnection::Open(pReason);
    if (!connection)
        return false;
    if (!connection->GetOutput()) {
        *pReason = QT_TRANSLATE_NOOP("Tr", "KWin 没有报告任何显示器。");
        return false;
    }
    input = CKWinFakeInput::Bind(connection);
    if (!input) {
        *pReason = kNotTrusted;
        return false;
    }
    screen = std::make_unique<CKWinScreen>(connection);
    KWinGrabError error = KWinGrabError::None;
    std::string detail;
    if (!screen->Grab(CRect(0, 0, 1, 1), &error, &detail)) {
        switch (error) {
        case KWinGrabError::NotAuthorized:
            *pReason = kNotTrusted;
            break;
        case KWinGrabError::NoService:
            *pReason = QT_TRANSLATE_NOOP("Tr", "KWin 没有在会话总线上提供截屏接口（org.kde.KWin.ScreenShot2）。");
            break;
        case KWinGrabError::WrongPicture:
            *pReason = QT_TRANSLATE_NOOP("Tr", "KWin 截屏得到的画面与所要的区域大小不同：显示器设置了缩放。"
                                               "请在系统设置中把显示器的缩放设为 100%，然后重新启动抓图。");
            break;
        case KWinGrabError::None:
        case KWinGrabError::Failed:
            *pReason = QT_TRANSLATE_NOOP("Tr", "KWin 的截屏接口（org.kde.KWin.ScreenShot2）没有送回画面。");
            break;
        }
        screen.reset();
        return false;
    }
    pointer = std::make_unique<CKWinPointer>(input);
    timer = std::make_unique<CQtMainWindowTimer>();
    return true;
}

bool CKWinServices::CreateHotKeys(std::function<std::string(int id)> nameOf)
{
    hotKeys = CKGlobalAccelHotKeys::Create(std::move(nameOf));
    return hotKeys != nullptr;
}

void CKWinServices::AttachMainWindow(QWidget* pWindow)
{
    mainWindow = std::make_unique<CQtMainWindow>(pWindow);
}
