#include "platform/sim/simbackend.h"

#include "platform/sim/simdesktop.h"
#include "platform/sim/simtimer.h"

bool CSimBackend::Start(const PlatformHost& host, std::string* /*pText*/)
{
    m_timer.SetHandler(host.onTimer);
    return true;
}

CapturePlatform CSimBackend::GetCapturePlatform()
{
    CapturePlatform platform;
    platform.pScreen = &m_desktop;
    platform.pPointer = &m_desktop;
    platform.pMainWindow = &m_desktop;
    platform.pClock = &m_timer;
    platform.pTimer = &m_timer;
    return platform;
}
