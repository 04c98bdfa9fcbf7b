// Hotkeys forwarded from the command line: `tilmak --hotkey NAME` hands NAME to the running
// program, which acts on it exactly as on its own hotkey of that binding. A user binds such a
// command line to a key in the desktop's own keyboard settings wherever the program cannot hear
// keys itself (a Wayland desktop that offers us no global keys), or beside its own hotkeys.
//
// The running program listens on a Unix socket of the user's own (in XDG_RUNTIME_DIR, else a
// private folder under /tmp); the sender writes the name and a newline and reads one line back:
// "ok" or "unknown". Only the user's own processes reach the socket.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/eventsource.h"

// The names of the twelve bindings on the command line, by id (1..12): "right", "left", "down",
// "up", "right10", "left10", "down10", "up10", "autostart", "autostop", "step", "snap".
const char* HotKeyForwardName(int id);
// The binding id of a name (case does not matter), 0 for no binding.
int HotKeyIdFromForwardName(const std::string& name);

// Where the running program listens.
std::string HotKeyForwardSocketPath();

class CHotKeyForwardServer : public IEventSource {
public:
    using Handler = std::function<void(int id)>;

    // Listens at path. Null when another running program listens there already, or the socket
    // cannot be made (pError says which).
    static std::unique_ptr<CHotKeyForwardServer> Create(const std::string& path, std::string* pError = nullptr);
    ~CHotKeyForwardServer() override;
    CHotKeyForwardServer(const CHotKeyForwardServer&) = delete;
    CHotKeyForwardServer& operator=(const CHotKeyForwardServer&) = delete;

    void SetHandler(Handler handler) { m_handler = std::move(handler); }
    // For the event loop: readable when a sender connects.
    int GetFileDescriptor() const override { return m_fd; }
    // Answers every sender that has connected and hands each known name to the handler.
    void ProcessPendingEvents() override;

private:
    CHotKeyForwardServer(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

    int m_fd;
    std::string m_path;
    Handler m_handler;
};

enum class ForwardResult { Delivered, UnknownName, NotRunning };

// Sends name to the program listening at path; pMessage receives what to tell the user (Chinese).
ForwardResult ForwardHotKey(const std::string& path, const std::string& name, std::string* pMessage = nullptr);
