// IEventSource: a service that reads its events from a socket of its own (hotkeys from the X
// server or sway's IPC, forwarded command lines) and is pumped by whichever event loop runs:
// the loop watches GetFileDescriptor() and calls ProcessPendingEvents() when it is readable, and
// before it sleeps whenever HasQueuedEvents() says events read earlier still wait, since those
// leave the socket quiet.
#pragma once

class IEventSource {
public:
    virtual ~IEventSource() = default;

    virtual int GetFileDescriptor() const = 0;
    // Handles every event that has arrived. May be entered again from what it calls (a nested
    // event loop).
    virtual void ProcessPendingEvents() = 0;
    // Events wait unhandled although the socket has nothing more to say.
    virtual bool HasQueuedEvents() const { return false; }
};
