// CSwayHotKeyService: system-wide hotkeys on sway. A registered combination becomes a binding of
// sway's own (`bindsym --no-repeat <keys> nop <tag>`, made over IPC at run time); sway runs the
// binding whichever window has the focus, and tells every IPC client subscribed to binding events,
// which is how the press reaches us. A combination that sway's configuration binds already is the
// user's and is refused, as another program's key is on X11. The tag carries our process id and the binding's id, so
// two running programs never take each other's keys. Releasing a combination removes the binding; so does the end of
// the service, and a binding left behind by a crash only does nothing.
//
// Like the X11 service it is pumped by the event loop: watch GetFileDescriptor() and call
// ProcessPendingEvents() when it is readable, and also before sleeping while HasQueuedEvents().
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/eventsource.h"
#include "platform/hotkeyservice.h"
#include "platform/wayland/keycombo.h"
#include "platform/wayland/swayipc.h"

class CSwayHotKeyService : public IHotKeyService, public IEventSource {
public:
    // Connects twice to the socket at path (commands, and events); null when sway does not answer.
    static std::unique_ptr<CSwayHotKeyService> Create(const std::string& socketPath);
    ~CSwayHotKeyService() override;

    int RegisterHotKey(int id, int modifiers, int vk) override;
    void UnregisterHotKey(int id) override;
    void SetHandler(Handler handler) override { m_handler = std::move(handler); }

    int GetFileDescriptor() const override { return m_events.GetFileDescriptor(); }
    // Events wait in our buffer (read from the socket already, so the socket stays quiet).
    bool HasQueuedEvents() const override;
    // Hands every binding event of ours that has arrived to the handler. May be entered again
    // from the handler (a nested event loop).
    void ProcessPendingEvents() override;

private:
    CSwayHotKeyService() = default;
    std::string Tag(int id) const;
    // The binding's id when the event is one of our bindings firing, else 0.
    int IdOfEvent(const std::string& payload) const;

    CSwayIpc m_commands;
    CSwayIpc m_events;
    std::map<int, std::string> m_combos; // registered id -> sway's name of the keys
    Handler m_handler;
    long m_pid = 0;
};
