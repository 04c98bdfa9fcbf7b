// CTilmakAppCore: the part of the application object CTilmakApp that needs no window system:
// the settings (delay, BPP, overlap) with their file and the twelve hotkey bindings (inherited),
// their registration through a hotkey service, and the message filter that turns hotkeys and
// automatic-capture timer ticks into operations of the capture document. CTilmakApp derives from
// it and adds the user interface; tests use it as it is. There is no global instance: whoever
// needs the application is given it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "capture/capturesettings.h"
#include "capture/capturetarget.h"
#include "core/appmessage.h"
#include "platform/hotkeydelivery.h"
#include "settings/tilmaksettings.h"

class IDocumentView;
class IHotKeyService;
class IMainWindowTimer;

class CTilmakAppCore : public CTilmakSettings, public IActiveCaptureTarget {
public:
    CTilmakAppCore();
    ~CTilmakAppCore() override;
    CTilmakAppCore(const CTilmakAppCore&) = delete;
    CTilmakAppCore& operator=(const CTilmakAppCore&) = delete;

    // What of the settings a capture works with, as they stand now.
    CaptureSettings GetCaptureSettings() const { return {BPP, delay, settle}; }

    // --- Hotkey registration ---
    // The service that grabs combinations system-wide; its pressed ids come back through
    // PreTranslateMessage. Not owned; null until the window system is up. The service may be
    // destroyed before or after the core: the core calls it only while it holds the core's
    // handler.
    void SetHotKeyService(IHotKeyService* pService);
    // Registers the binding's combination under its id; the service's result (0 = refused, or
    // no service).
    int RegisterBinding(const CHotKey& binding);
    // Releases the combination registered under the binding's id.
    void UnregisterBinding(const CHotKey& binding);
    // The bindings a page uses while it is open, registered or released in the order given.
    // Returns the bindings the system refused (another program holds the combination, or the key
    // does not exist here), in that order, so that the page can say so; none without a service.
    std::vector<HotKeyId> RegisterBindings(std::span<const HotKeyId> ids);
    void UnregisterBindings(std::span<const HotKeyId> ids);

    // --- Message filter ---
    // The main window's timers (not owned); the filter stops the automatic-capture timer.
    void SetMainWindowTimer(IMainWindowTimer* pTimer) { m_pTimer = pTimer; }
    IMainWindowTimer* GetMainWindowTimer() const { return m_pTimer; }
    // The main frame's active capture document, or null. By default the one set last with
    // SetActiveDoc; the windowed application may answer from its main frame instead.
    ICaptureTarget* GetActiveDoc() const override { return m_pActiveDoc; }
    void SetActiveDoc(ICaptureTarget* pDoc) { m_pActiveDoc = pDoc; }
    // Runs before a message is handled anywhere else. A hotkey with a binding's id goes to the
    // active document while its capture mode is not 0; a tick of the automatic-capture timer
    // stops that timer and, under the same condition, steps the document. Returns non-zero when
    // the message was handled; anything else goes to FilterOtherMessage.
    virtual int PreTranslateMessage(const TilmakMessage& msg);

    // How the hotkeys reach the program on this desktop, for the pages that tell the user; set
    // from the platform's backend once it has started.
    HotKeyReach hotKeyReach;

    // The map-size pages while their sheet runs, not owned. They hear of measured totals as views
    // of the document; these only say that they are open.
    IDocumentView* m_pHeightDlg = nullptr;
    IDocumentView* m_pWidthDlg = nullptr;

protected:
    // The user interface's own filtering of a message the application did not handle.
    virtual int FilterOtherMessage(const TilmakMessage& msg);

private:
    // Takes the handler back from a service that still holds it, and forgets the service.
    void ReleaseHotKeyService();

    IHotKeyService* m_pHotKeys = nullptr;
    std::weak_ptr<void> m_handlerHeld; // expires when the service drops our handler
    IMainWindowTimer* m_pTimer = nullptr;
    ICaptureTarget* m_pActiveDoc = nullptr;
};
