#include "platform/portal/portalbackend.h"

#include "platform/hotkeyforward.h"
#include "platform/portal/remotepointer.h"
#include "platform/portal/streamscreen.h"
#include "platform/wayland/waylandconnection.h"
#include "text/uitext.h"

CPortalBackend::CPortalBackend() = default;

CPortalBackend::~CPortalBackend() = default;

bool CPortalBackend::Open()
{
    // The session itself, with the desktop's dialog, starts once the interface runs.
    return CPortalServices::Probe(&m_reason);
}

const char* CPortalBackend::GetMessagePlatform() const
{
    return WaylandMessagePlatform();
}

bool CPortalBackend::Start(const PlatformHost& host, std::string* pText)
{
    const bool bStarted = host.pSettings ? m_services.Start(*host.pSettings, kDialogTimeoutMs, pText)
                                         : m_services.Start(std::string(), kDialogTimeoutMs, pText);
    if (!bStarted)
        return false;
    StartShortcuts(host);
    if (host.onScreenLost)
        m_services.WatchStream(host.onScreenLost);
    StartTimer(host);
    return true;
}

void CPortalBackend::StartShortcuts(const PlatformHost& host)
{
    m_reach = {HotKeyDelivery::CommandLine, {}};
    m_pHotKeys = nullptr;
    std::vector<CPortalShortcuts::Key> keys;
    for (const PlatformHotKey& key : host.hotKeys)
        keys.push_back({key.id, HotKeyForwardName(key.id), key.description, key.modifiers, key.vk});
    // Where the desktop has no backend for them (GNOME 43) the command line is the way, as the
    // options page says; nothing to complain of.
    std::string detail;
    if (!m_services.StartShortcuts(keys, kDialogTimeoutMs, &detail))
        return;
    m_reach.delivery = HotKeyDelivery::PortalShortcuts;
    for (const PlatformHotKey& key : host.hotKeys)
        if (const std::string trigger = m_services.shortcuts->GetTrigger(key.id); !trigger.empty())
            m_reach.triggers[key.id] = trigger;
    m_pHotKeys = m_services.shortcuts.get();
}

IScreen* CPortalBackend::GetScreen()
{
    return m_services.screen.get();
}

IPointer* CPortalBackend::GetPointer()
{
    return m_services.pointer.get();
}
