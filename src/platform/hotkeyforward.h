// Hotkeys forwarded from the command line: `tilmak --hotkey NAME` hands NAME to the running
// program, which acts on it exactly as on its own hotkey of that binding. A user binds such a
// command line to a key in the desktop's own keyboard settings wherever the program cannot hear
// keys itself (a Wayland desktop that offers us no global keys), or beside its own hotkeys.
//
// The running program listens on a Unix socket of the user's own (in XDG_RUNTIME_DIR, else a
// private folder under /tmp); the sender writes the name and a newline and reads one line back:
// "ok" or "unknown". Only the user's own processes reach the socket: its folder must be the
// user's own directory that nobody else may enter (neither side uses it otherwise), and each side
// checks that the process at the other end runs as the user.
//
// The program never waits for a sender: it reads what has arrived and answers a line once it is
// whole; a sender that has not sent its whole line within a second, or one too many, is hung up on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // For the event loop: readable when a sender connects or writes, or one runs out of time.
    int GetFileDescriptor() const override { return m_nPoll; }
    // Takes what the senders have sent so far without waiting for more, answers each whole line
    // and hands each known name to the handler.
    void ProcessPendingEvents() override;

private:
    struct Sender {
        int fd;
        std::uint64_t deadlineMs;
        std::string line;
    };

    CHotKeyForwardServer(int fd, int poll, int timer, std::string path)
        : m_fd(fd), m_nPoll(poll), m_nTimer(timer), m_path(std::move(path))
    {}
    void Accept(std::uint64_t now);
    // Reads what the sender has sent; true when it is done with (answered or hung up on). *pId:
    // the binding it named, if any.
    bool Read(Sender& sender, int* pId);
    void Drop(Sender& sender);
    void ArmTimer();

    int m_fd;    // the listening socket
    int m_nPoll; // an epoll set of the socket, the senders and the timer
    int m_nTimer;
    std::string m_path;
    std::vector<Sender> m_senders;
    Handler m_handler;
};

enum class ForwardResult { Delivered, UnknownName, NotRunning };

// Sends name to the program listening at path; pMessage receives what to tell the user (Chinese).
ForwardResult ForwardHotKey(const std::string& path, const std::string& name, std::string* pMessage = nullptr);
