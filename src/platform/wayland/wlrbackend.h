// CWlrBackend: the program on a wlroots compositor (sway and its kin): grabs through screen copy,
// drags through a virtual pointer, and hotkeys as sway bindings where sway's IPC answers;
// elsewhere on such a compositor the hotkeys come only from the command line (`tilmak --hotkey
// NAME` bound in the desktop's keyboard settings), which the user is told at start.
#pragma once

#include <memory>
#include <string>

#include "platform/qt/qtbackend.h"

class CQtSocketPump;
class CSwayHotKeyService;
class CWaylandConnection;
class CWlrPointer;
class CWlrScreen;

class CWlrBackend : public CQtBackend {
public:
    CWlrBackend();
    ~CWlrBackend() override;

    // Connects to the compositor and checks that it lets us grab and drag.
    bool Open() override;
    // A wlroots compositor that refused for what the user can mend here (a turned output, a screen
    // copy that gives no usable picture), rather than one that is not there.
    bool IsFailureFinal() const override { return m_bFinal; }
    const char* GetMessagePlatform() const override;

    bool Start(const PlatformHost& host, std::string* pText) override;
    IHotKeyService* GetHotKeyService() override;
    HotKeyReach GetHotKeyReach() const override;

protected:
    IScreen* GetScreen() override;
    IPointer* GetPointer() override;

private:
    bool m_bFinal = false;
    std::shared_ptr<CWaylandConnection> m_connection;
    std::unique_ptr<CWlrScreen> m_pScreen;
    std::unique_ptr<CWlrPointer> m_pPointer;
    std::unique_ptr<CSwayHotKeyService> m_pHotKeys;
    std::unique_ptr<CQtSocketPump> m_pHotKeyPump;
};
