// CKWinBackend: the program on KDE Plasma's Wayland session, through KWin's own interfaces, which
// KWin offers to the programs it trusts (an installed desktop entry that names them): grabs
// through ScreenShot2, drags through fake input, and hotkeys through the desktop's shortcut daemon
// (kglobalaccel) where it answers, else from the command line, which the user is told at start.
// No dialog asks the user. Where KWin does not trust this copy of the program, the user learns why
// and what to do, even when another way started in its place.
#pragma once

#include <memory>
#include <string>

#include "platform/qt/qtbackend.h"

class CKGlobalAccelHotKeys;
class CKWinFakeInput;
class CKWinPointer;
class CKWinScreen;
class CWaylandConnection;

class CKWinBackend : public CQtBackend {
public:
    CKWinBackend();
    ~CKWinBackend() override;

    // Connects to KWin and checks that it lets us drag and grab.
    bool Open() override;
    bool IsFailureWorthTelling() const override { return true; }
    const char* GetMessagePlatform() const override;

    bool Start(const PlatformHost& host, std::string* pText) override;
    IHotKeyService* GetHotKeyService() override;
    HotKeyReach GetHotKeyReach() const override;

protected:
    IScreen* GetScreen() override;
    IPointer* GetPointer() override;

private:
    std::shared_ptr<CWaylandConnection> m_connection;
    std::shared_ptr<CKWinFakeInput> m_input;
    std::unique_ptr<CKWinScreen> m_pScreen;
    std::unique_ptr<CKWinPointer> m_pPointer;
    std::unique_ptr<CKGlobalAccelHotKeys> m_pHotKeys;
};
