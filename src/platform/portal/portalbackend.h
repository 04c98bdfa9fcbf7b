// CPortalBackend: the program through the desktop portal (GNOME and other desktops that keep
// their compositor's own interfaces to themselves). Open only asks whether the portal offers a
// remote desktop with a screen cast; Start asks the user in the desktop's dialog, remembering the
// answer in the settings where the desktop can, and binds the hotkeys through the portal's global
// shortcuts where the desktop has a backend for them (else the command line is the way, as the
// options page says). When the desktop ends the sharing later, the host hears of it.
#pragma once

#include <memory>
#include <string>

#include "platform/portal/portalservices.h"
#include "platform/qt/qtbackend.h"

class CPortalBackend : public CQtBackend {
public:
    // How long the user may take to answer the desktop's dialog.
    static constexpr int kDialogTimeoutMs = 300000;

    CPortalBackend();
    ~CPortalBackend() override;

    bool Open() override;
    const char* GetMessagePlatform() const override;

    bool Start(const PlatformHost& host, std::string* pText) override;
    IHotKeyService* GetHotKeyService() override { return m_pHotKeys; }
    HotKeyReach GetHotKeyReach() const override { return m_reach; }

    // The services, for whoever needs more of the session than the capture does (tests).
    CPortalServices& GetServices() { return m_services; }

protected:
    IScreen* GetScreen() override;
    IPointer* GetPointer() override;

private:
    void StartShortcuts(const PlatformHost& host);

    CPortalServices m_services;
    IHotKeyService* m_pHotKeys = nullptr;
    HotKeyReach m_reach{HotKeyDelivery::CommandLine, {}};
};
