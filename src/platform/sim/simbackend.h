// CSimBackend: the simulated desktop as a backend, for tests of what goes through the platform's
// seam: the screen, the pointer and the main window are a CSimDesktop's, the timers and the clock a
// CSimTimer's, so time passes as the test lets it. It always opens; no key reaches it but through
// the message filter the test calls, as a command line would.
#pragma once

#include "platform/backend.h"

class CSimDesktop;
class CSimTimer;

class CSimBackend : public IPlatformBackend {
public:
    // Both must outlive the backend.
    CSimBackend(CSimDesktop& desktop, CSimTimer& timer) : m_desktop(desktop), m_timer(timer) {}

    bool Open() override { return true; }
    std::string GetFailure() const override { return {}; }
    // Windows that no screen shows, as the tests' own.
    std::string ChooseQtPlatform(const std::string& asked) const override { return asked.empty() ? "offscreen" : ""; }

    bool Start(const PlatformHost& host, std::string* pText) override;
    IHotKeyService* GetHotKeyService() override { return nullptr; }
    HotKeyReach GetHotKeyReach() const override { return {HotKeyDelivery::CommandLine, {}}; }

    void AttachMainWindow(QWidget*) override {}
    CapturePlatform GetCapturePlatform() override;

private:
    CSimDesktop& m_desktop;
    CSimTimer& m_timer;
};
