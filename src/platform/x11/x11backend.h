// CX11Backend: the program on an X server (an X11 session, or XWayland beside a Wayland
// compositor): grabs through MIT-SHM, drags through XTest, hotkeys grabbed on the root window,
// the lock keys' indicators and our windows' rectangles as the server has them. Open needs a
// server with XTest; without one, GetFailure is the diagnosis of what is wrong and how to run the
// program instead. On XWayland only X11 map programs can be grabbed, which the user is told.
#pragma once

#include <memory>

#include "platform/qt/qtbackend.h"
#include "platform/x11/x11connection.h"

class CQtSocketPump;
class CX11HotKeyService;
class CX11LockState;
class CX11Pointer;
class CX11Screen;
class CX11WindowRects;

class CX11Backend : public CQtBackend {
public:
    CX11Backend();
    ~CX11Backend() override;

    bool Open() override;
    std::string GetFailure() const override;
    const char* GetMessagePlatform() const override;
    // X11 windows, even where the environment asks for Wayland ones: the X server is the one the
    // capture works on.
    std::string ChooseQtPlatform(const std::string& asked) const override;

    bool Start(const PlatformHost& host, std::string* pText) override;
    IHotKeyService* GetHotKeyService() override;
    HotKeyReach GetHotKeyReach() const override { return {HotKeyDelivery::X11Grab, {}}; }
    std::function<LockState()> GetLockStateSource() override;
    // A Wayland compositor places an X client's windows as it likes (sway tiles them beside the
    // map program and moves the map); the X server's own window manager places them as asked.
    bool PlacesWindowsWhereAsked() const override { return !m_diag.bXWayland; }

protected:
    IScreen* GetScreen() override;
    IPointer* GetPointer() override;
    IWindowRects* GetWindowRects() override;
    std::unique_ptr<CQtMainWindow> MakeMainWindow(QWidget* pWindow) override;

private:
    X11Diagnosis m_diag;
    std::shared_ptr<CX11Connection> m_connection;
    std::unique_ptr<CX11Screen> m_pScreen;
    std::unique_ptr<CX11Pointer> m_pPointer;
    std::unique_ptr<CX11HotKeyService> m_pHotKeys;
    std::unique_ptr<CQtSocketPump> m_pHotKeyPump;
    std::unique_ptr<CX11LockState> m_pLocks;
    std::unique_ptr<CX11WindowRects> m_pWindowRects;
};
