// CTilmakApp: the one application object. Besides what CTilmakAppCore holds for the whole run
// (settings, hotkey bindings, the message filter) it starts the program, the X11 services the
// capture needs, the main frame with its document and view, and ends it; and it answers the
// application's commands: New and Open, Exit, the about box, help, and options.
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
struct CKWinServices;
struct CPortalServices;
struct CWaylandServices;
struct CX11Services;

class CTilmakApp : public CTilmakAppCore, public CCmdTarget {
public:
    CTilmakApp();
    ~CTilmakApp() override;

    // The whole program: forwards a hotkey to the running program when the command line asks
    // (`--hotkey NAME`) and ends; otherwise picks the platform from the session (X11, or a
    // Wayland compositor's own interfaces) and says clearly what is wrong and what to do when none
    // works, starts the user interface, InitInstance, the event loop and ExitInstance. Returns
    // the process's exit code.
    int Run(int& argc, char** argv);

    // Start-up, once the user interface runs: settings, services, the main frame with a new
    // document or the one named first on the command line, shown. False when the program
    // cannot start; it then ends.
    virtual bool InitInstance(const QStringList& arguments);
    // The end: the help window closes and the services go; nothing is saved.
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
    // The window-system services of the capture: screen, pointer, hotkeys, the main window's
    // timer. False when they cannot be had (the user has been told).
    virtual bool InitPlatform();
    // Hands the services to the document and the frame, once both exist.
    virtual void ConnectPlatform(CMainFrame* pFrame);

private:
    CMainFrame* m_pMainWnd = nullptr;
    QPointer<CHelpWindow> m_pHelpWindow;
    // Hotkeys forwarded from `tilmak --hotkey NAME`, on every platform.
    void StartHotKeyForwarding();
    // A capture an earlier run left unsaved when it was killed or crashed: asks whether to take it
    // back, to be saved or continued from the start page, or to discard it.
    static void OfferKeptCapture(CMainFrame* pFrame);

    std::unique_ptr<CX11Services> m_pX11;
    std::unique_ptr<CWaylandServices> m_pWayland; // instead of m_pX11 on a wlroots compositor
    std::unique_ptr<CPortalServices> m_pPortal;   // instead of both through the desktop portal
    std::unique_ptr<CKWinServices> m_pKWin;       // instead of all three on KDE Plasma's KWin
    // Where the desktop lets us register no hotkeys: why, and which commands to bind instead.
    void TellHotKeysByCommandLine(const QString& why);
    bool m_bXWayland = false; // m_pX11's server is a Wayland compositor's
    // The hotkeys through the portal's global shortcuts where the desktop binds them; else the
    // command line's way.
    void StartPortalShortcuts();
    std::unique_ptr<CHotKeyForwardServer> m_pForward;
    std::unique_ptr<CQtSocketPump> m_pForwardPump;
    std::function<void(CMainFrame*)> m_frameCreated;
};
