#include "platform/qt/qtbackend.h"

#include <cstdlib>

#include "platform/qt/qtmainwindow.h"
#include "platform/qt/qtmainwindowtimer.h"
#include "text/uitext.h"

CQtBackend::CQtBackend() = default;

CQtBackend::~CQtBackend() = default;

std::string CQtBackend::ChooseQtPlatform(const std::string& asked) const
{
    if (!asked.empty())
        return {};
    const char* display = std::getenv("DISPLAY");
    return display && *display ? "xcb" : "wayland";
}

std::string CQtBackend::GetFailure() const
{
    return TrText(m_reason.c_str());
}

void CQtBackend::AttachMainWindow(QWidget* pWindow)
{
    m_pMainWindow = MakeMainWindow(pWindow);
}

CapturePlatform CQtBackend::GetCapturePlatform()
{
    CapturePlatform platform;
    platform.pScreen = GetScreen();
    platform.pPointer = GetPointer();
    platform.pMainWindow = m_pMainWindow.get();
    platform.pClock = &m_clock;
    platform.pWindowRects = GetWindowRects();
    platform.pTimer = m_pTimer.get();
    return platform;
}

void CQtBackend::StartTimer(const PlatformHost& host)
{
    m_pTimer = std::make_unique<CQtMainWindowTimer>();
    m_pTimer->SetHandler(host.onTimer);
}

std::unique_ptr<CQtMainWindow> CQtBackend::MakeMainWindow(QWidget* pWindow)
{
    return std::make_unique<CQtMainWindow>(pWindow);
}
