#include "platform/x11/x11backend.h"

#include "platform/qt/qtsocketpump.h"
#include "platform/x11/x11hotkeys.h"
#include "platform/x11/x11lockstate.h"
#include "platform/x11/x11mainwindow.h"
#include "platform/x11/x11pointer.h"
#include "platform/x11/x11screen.h"
#include "platform/x11/x11windowrects.h"
#include "text/uitext.h"

CX11Backend::CX11Backend() = default;

CX11Backend::~CX11Backend()
{
    // The pump watches the hotkeys' connection: it goes first.
    m_pHotKeyPump.reset();
    m_pHotKeys.reset();
}

bool CX11Backend::Open()
{
    m_connection = CX11Connection::Open(true, &m_diag);
    return m_connection != nullptr;
}

std::string CX11Backend::GetFailure() const
{
    return GetX11ProblemText(m_diag);
}

const char* CX11Backend::GetMessagePlatform() const
{
    // The server answers but cannot take synthetic drags: a window can still be shown on it.
    return m_diag.problem == X11Problem::NoXTest ? "xcb" : nullptr;
}

std::string CX11Backend::ChooseQtPlatform(const std::string& asked) const
{
    return asked.empty() || asked.find("wayland") != std::string::npos ? "xcb" : "";
}

bool CX11Backend::Start(const PlatformHost& host, std::string* /*pText*/)
{
    if (!m_connection)
        return false;
    m_pScreen = std::make_unique<CX11Screen>(m_connection);
    m_pPointer = std::make_unique<CX11Pointer>(m_connection);
    m_pLocks = std::make_unique<CX11LockState>(m_connection);
    m_pWindowRects = std::make_unique<CX11WindowRects>(m_connection);
    StartTimer(host);
    X11Diagnosis diag;
    m_pHotKeys = CX11HotKeyService::Create(&diag);
    m_notices.clear();
    if (m_pHotKeys) {
        m_pHotKeyPump = std::make_unique<CQtSocketPump>(*m_pHotKeys);
    } else {
        // Captures are driven by hotkeys: without them the user must know at once.
        m_notices.push_back(
            {TrText(QT_TRANSLATE_NOOP("Tr", "无法注册全局热键。")) + "\n\n" + GetX11ProblemText(diag), true});
    }
    if (m_diag.bXWayland)
        m_notices.push_back({GetXWaylandNoteText(), false});
    return true;
}

IHotKeyService* CX11Backend::GetHotKeyService()
{
    return m_pHotKeys.get();
}

std::function<LockState()> CX11Backend::GetLockStateSource()
{
    CX11LockState* pLocks = m_pLocks.get();
    if (!pLocks)
        return {};
    return [pLocks] { return pLocks->Read(); };
}

IScreen* CX11Backend::GetScreen()
{
    return m_pScreen.get();
}

IPointer* CX11Backend::GetPointer()
{
    return m_pPointer.get();
}

IWindowRects* CX11Backend::GetWindowRects()
{
    return m_pWindowRects.get();
}

std::unique_ptr<CQtMainWindow> CX11Backend::MakeMainWindow(QWidget* pWindow)
{
    return std::make_unique<CX11MainWindow>(pWindow, m_connection, m_pHotKeys.get());
}
