// CQtBackend: what every way of reaching a real desktop shares once the program's user interface
// runs on Qt: the main window's timers on Qt timers, the main window brought to the front through
// the toolkit, and the system's steady clock that the capture's waits and times go by. A backend
// derives from it and adds its screen, pointer and hotkeys.
#pragma once

#include <memory>

#include "platform/backend.h"
#include "platform/clock.h"

class CQtMainWindow;
class CQtMainWindowTimer;

class CQtBackend : public IPlatformBackend {
public:
    CQtBackend();
    ~CQtBackend() override;
    CQtBackend(const CQtBackend&) = delete;
    CQtBackend& operator=(const CQtBackend&) = delete;

    // The native Wayland windows where there is no X server beside the compositor, else X11
    // windows through it, whose position on the screen the framing window needs.
    std::string ChooseQtPlatform(const std::string& asked) const override;
    // m_reason in the interface's language.
    std::string GetFailure() const override;
    std::vector<PlatformNotice> GetNotices() const override { return m_notices; }
    void AttachMainWindow(QWidget* pWindow) override;
    CapturePlatform GetCapturePlatform() override;

protected:
    // The timers, their ticks handed to the host; call from Start.
    void StartTimer(const PlatformHost& host);
    // The backend's own services, null until started.
    virtual IScreen* GetScreen() = 0;
    virtual IPointer* GetPointer() = 0;
    virtual IWindowRects* GetWindowRects() { return nullptr; }
    // The main window as this desktop brings it to the front.
    virtual std::unique_ptr<CQtMainWindow> MakeMainWindow(QWidget* pWindow);

    // Why Open failed: a marked text, translated when asked.
    std::string m_reason;
    // What Start found that the user should know.
    std::vector<PlatformNotice> m_notices;

private:
    CSteadyClock m_clock;
    std::unique_ptr<CQtMainWindowTimer> m_pTimer;
    std::unique_ptr<CQtMainWindow> m_pMainWindow;
};
