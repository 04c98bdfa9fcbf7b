// CTilmakApp: the one application object. Besides what CTilmakAppCore holds for the whole run
// (settings, hotkey bindings, the message filter) it starts the program, the platform's backend
// that reaches the desktop for the capture, the main frame with its document and view, and ends
// it; and it answers the application's commands: New and Open, Exit, the about box, help, and
// options.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QStringList>

#include "core/tilmakappcore.h"
#include "framework/cmdtarget.h"

class CHelpWindow;
class CHotKeyForwardServer;
class CMainFrame;
class CQtSocketPump;
class IPlatformBackend;

class CTilmakApp : public CTilmakAppCore, public CCmdTarget {
public:
    CTilmakApp();
    ~CTilmakApp() override;

    // The whole program: forwards a hotkey to the running program when the command line asks
    // (`--hotkey NAME`) and ends; otherwise opens the first of the session's candidate platforms
    // that works here and says clearly what is wrong and what to do when none does, starts the
    // user interface, InitInstance, the event loop and ExitInstance. Returns the process's exit
    // code.
    int Run(int& argc, char** argv);

    // Start-up, once the user interface runs: settings, services, the main frame with a new
    // document or the one named first on the command line, shown. False when the program
    // cannot start; it then ends.
    virtual bool InitInstance(const QStringList& arguments);
    // The end: the help window closes and the backend goes; nothing is saved.
    virtual int ExitInstance();

    CMainFrame* GetMainWnd() const { return m_pMainWnd; }
    // The main frame's document.
    ICaptureTarget* GetActiveDoc() const override;

    // The options sheet, once there is one; until then the command is disabled.
    void SetOptionsHandler(std::function<void()> handler);
    // Called in InitInstance once the main frame with its document and view exists, before the
    // command line is processed and the frame shown: where the commands that open the capture
    // sheets are given to the view.
    void SetFrameCreatedHandler(std::function<void(CMainFrame*)> handler) { m_frameCreated = std::move(handler); }

    // --- Commands ---
    void OnAppAbout();
    void OnHelp();

protected:
    // Starts the backend: the window-system services of the capture, the hotkeys, the main
    // window's timer. False when they cannot be had (the user has been told).
    virtual bool InitPlatform();
    // Hands the backend's services to the document and the frame, once both exist.
    virtual void ConnectPlatform(CMainFrame* pFrame);

private:
    CMainFrame* m_pMainWnd = nullptr;
    QPointer<CHelpWindow> m_pHelpWindow;
    // Hotkeys forwarded from `tilmak --hotkey NAME`, on every platform.
    void StartHotKeyForwarding();
    // A capture an earlier run left unsaved when it was killed or crashed: asks whether to take it
    // back, to be saved or continued from the start page, or to discard it.
    static void OfferKeptCapture(CMainFrame* pFrame);

    std::unique_ptr<IPlatformBackend> m_pBackend;
    std::unique_ptr<CHotKeyForwardServer> m_pForward;
    std::unique_ptr<CQtSocketPump> m_pForwardPump;
    std::function<void(CMainFrame*)> m_frameCreated;
};
