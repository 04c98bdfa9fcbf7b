// CX11HotKeyService: system-wide hotkeys on X11. A registered combination is grabbed on the root
// window, so its key presses come to us whichever program has the keyboard focus, and go to the
// handler with the binding's id.
//
// The stored combination is a Windows virtual-key code with the modifiers 1 Alt, 2 Ctrl, 4 Shift.
// The key is grabbed on every keycode that produces its keysym, and with every combination of the
// lock modifiers the server has (Num Lock, Caps Lock, Scroll Lock) added, since a hotkey must not
// stop working because Num Lock is on. A combination that another program holds makes the whole
// registration fail with nothing grabbed. When the keyboard mapping changes, every registered
// combination is grabbed again on the new keycodes.
//
// The service has its own connection to the server. Its events arrive on the connection's socket:
// the event loop watches GetFileDescriptor() and calls ProcessPendingEvents() when it is readable
// and, because Xlib may already have read events into its queue during a round trip, also before
// it sleeps whenever HasQueuedEvents() says so (CQtSocketPump does both).
#pragma once

#include <memory>
#include <vector>

#include "platform/eventsource.h"
#include "platform/hotkeyservice.h"

struct X11Diagnosis;
class CX11Connection;

class CX11HotKeyService : public IHotKeyService, public IEventSource {
public:
    // Opens a connection of its own to the display; null when that fails (pDiag says why).
    static std::unique_ptr<CX11HotKeyService> Create(X11Diagnosis* pDiag = nullptr);
    explicit CX11HotKeyService(std::shared_ptr<CX11Connection> connection);
    ~CX11HotKeyService() override;

    int RegisterHotKey(int id, int modifiers, int vk) override;
    void UnregisterHotKey(int id) override;
    void SetHandler(Handler handler) override { m_handler = std::move(handler); }

    int GetFileDescriptor() const override;
    // Events wait in Xlib's queue (read from the socket already, so the socket stays quiet).
    bool HasQueuedEvents() const override;
    // Handles every event that has arrived: a pressed combination goes to the handler with its
    // id; a keyboard mapping change grabs the registered combinations again. May be entered
    // again from the handler (a nested event loop).
    void ProcessPendingEvents() override;

    // The server time of the last hotkey press, 0 before the first: the user's latest action, which
    // a window manager compares before it lets a window come to the front.
    unsigned long GetLastPressTime() const { return m_lastPressTime; }

private:
    struct Binding {
        int id = 0;
        int modifiers = 0;
        int vk = 0;
        unsigned mask = 0;     // the X modifiers of the combination
        unsigned lockMask = 0; // the lock modifiers that are ignored when a press is matched
        std::vector<unsigned char> keycodes;
        std::vector<std::pair<unsigned char, unsigned>> grabs; // (keycode, modifiers) held
    };
    struct Modifiers;

    Modifiers ReadModifiers() const;
    // Works out the binding's keycodes and masks from the current mapping; false when the key or
    // a modifier does not exist here.
    bool Resolve(Binding& binding, const Modifiers& modifiers) const;
    // Grabs every combination of the binding; on any refusal releases what it got and returns false.
    bool Grab(Binding& binding);
    void Ungrab(Binding& binding);
    void RegrabAll();
    // The id of the binding a key press belongs to, or 0.
    int Match(unsigned keycode, unsigned state) const;

    std::shared_ptr<CX11Connection> m_connection;
    std::vector<Binding> m_bindings;
    Handler m_handler;
    unsigned long m_lastPressTime = 0;
    int m_xkbEventBase = -1; // the keyboard extension's event code, -1 without it
};
