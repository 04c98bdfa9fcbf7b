#include "platform/x11/x11connection.h"

#include <cstdlib>
#include <cstring>

#include "text/uitext.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

namespace {

std::string GetEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A Wayland session announces itself to its programs through these; XWayland, when it runs,
// sets DISPLAY as well.
bool IsWaylandSession()
{
    return !GetEnv("WAYLAND_DISPLAY").empty() || GetEnv("XDG_SESSION_TYPE") == "wayland";
}

} // namespace

std::shared_ptr<CX11Connection> CX11Connection::Open(bool bNeedXTest, X11Diagnosis* pDiag)
{
    X11Diagnosis diag;
    diag.displayName = GetEnv("DISPLAY");
    std::shared_ptr<CX11Connection> connection;

    if (diag.displayName.empty()) {
        diag.problem = IsWaylandSession() ? X11Problem::WaylandWithoutXWayland : X11Problem::NoDisplay;
    } else if (Display* pDisplay = XOpenDisplay(diag.displayName.c_str()); !pDisplay) {
        diag.problem = IsWaylandSession() ? X11Problem::WaylandWithoutXWayland : X11Problem::CannotOpenDisplay;
    } else {
        connection.reset(new CX11Connection(pDisplay));
        int opcode = 0, event = 0, error = 0;
        diag.bXWayland = XQueryExtension(pDisplay, "XWAYLAND", &opcode, &event, &error) != False;
        if (bNeedXTest && !connection->HasXTest()) {
            diag.problem = X11Problem::NoXTest;
            connection.reset();
        }
    }

    if (pDiag)
        *pDiag = diag;
    return connection;
}

CX11Connection::CX11Connection(_XDisplay* pDisplay) : m_pDisplay(pDisplay)
{
    m_nScreen = DefaultScreen(pDisplay);
    m_root = RootWindow(pDisplay, m_nScreen);
    int event = 0, error = 0, major = 0, minor = 0;
    m_bXTest = XTestQueryExtension(pDisplay, &event, &error, &major, &minor) != False;
    m_bShm = XShmQueryExtension(pDisplay) != False;
}

CX11Connection::~CX11Connection()
{
    if (m_pDisplay)
        XCloseDisplay(m_pDisplay);
}

void CX11Connection::GetRootSize(int& width, int& height)
{
    Display* pDisplay = m_pDisplay;
    if (!m_bWatchingRoot) {
        // Watching first, then asking: a resize in between is not missed.
        XSelectInput(pDisplay, m_root, StructureNotifyMask);
        Window root = 0;
        int x = 0, y = 0;
        unsigned w = 0, h = 0, border = 0, depth = 0;
        if (XGetGeometry(pDisplay, m_root, &root, &x, &y, &w, &h, &border, &depth)) {
            m_rootWidth = static_cast<int>(w);
            m_rootHeight = static_cast<int>(h);
        } else {
            m_rootWidth = DisplayWidth(pDisplay, m_nScreen);
            m_rootHeight = DisplayHeight(pDisplay, m_nScreen);
        }
        m_bWatchingRoot = true;
    }
    // Takes only the root's notifications, whatever else waits in the queue.
    XEvent event;
    while (XCheckTypedWindowEvent(pDisplay, m_root, ConfigureNotify, &event)) {
        m_rootWidth = event.xconfigure.width;
        m_rootHeight = event.xconfigure.height;
    }
    width = m_rootWidth;
    height = m_rootHeight;
}

int CX11Connection::GetFileDescriptor() const
{
    return ConnectionNumber(m_pDisplay);
}

std::string GetX11ProblemText(const X11Diagnosis& diag)
{
    switch (diag.problem) {
    case X11Problem::Ok:
        return {};
    case X11Problem::NoDisplay:
        return TrText(QT_TRANSLATE_NOOP("Tr",
                                        "找不到 X 显示：环境变量 DISPLAY 没有设置。\n\n"
                                        "抓图需要读取屏幕内容并向地图程序发送鼠标拖曳，只能在 X11 桌面会话中运行。"
                                        "请在 X11 桌面中启动本程序；从终端或远程登录启动时，请先设置 DISPLAY，"
                                        "例如 DISPLAY=:0。"));
    case X11Problem::CannotOpenDisplay:
        return ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "无法连接到 X 显示“%1”。\n\n"
                                                      "请确认该 X 服务器正在运行，并且允许当前用户连接"
                                                      "（检查 DISPLAY 和 XAUTHORITY 的设置）。")),
                       diag.displayName);
    case X11Problem::WaylandWithoutXWayland:
        return TrText(QT_TRANSLATE_NOOP("Tr", "当前是 Wayland 会话，但没有可用的 X 显示（XWayland）。\n\n"
                                              "Wayland 不允许一个程序读取其他程序的画面、模拟鼠标或注册全局热键，"
                                              "因此抓图无法在其中工作。请注销后在登录界面选择 X11 会话"
                                              "（例如“GNOME on Xorg”）再运行本程序；或者启用 XWayland，"
                                              "并让地图程序也以 X11 方式运行。"));
    case X11Problem::NoXTest:
        return ArgText(
            TrText(QT_TRANSLATE_NOOP("Tr", "X 显示“%1”不支持 XTEST 扩展，无法向地图程序发送鼠标拖曳。\n\n"
                                           "请在启用了 XTEST 的 X 服务器上运行本程序"
                                           "（Xorg 默认启用；Xvfb 不要加 -extension XTEST 或 -tst 参数）。")),
            diag.displayName);
    }
    return {};
}

std::string GetXWaylandNoteText()
{
    return TrText(QT_TRANSLATE_NOOP("Tr", "当前的 X 显示由 XWayland 提供：只能抓取以 X11 方式运行的地图程序。"
                                          "Wayland 程序的窗口在截图中是黑色的，也收不到模拟的鼠标拖曳。"
                                          "请让地图程序以 X11 方式运行，或改用 X11 会话。"));
}
