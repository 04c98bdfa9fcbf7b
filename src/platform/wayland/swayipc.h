// CSwayIpc: one connection to sway's IPC socket (SWAYSOCK), a Unix socket speaking the i3
// protocol: each message is the magic "i3-ipc", the payload's length and the message type (both
// 32 bits in the machine's order), then the JSON payload. Replies come in the order of the
// requests; events, on a connection subscribed to them, carry the type's high bit.
#pragma once

#include <cstdint>
#include <string>

class CSwayIpc {
public:
    enum : std::uint32_t { RunCommand = 0, Subscribe = 2, GetConfig = 9, BindingEvent = 0x80000005u };

    CSwayIpc() = default;
    ~CSwayIpc();
    CSwayIpc(const CSwayIpc&) = delete;
    CSwayIpc& operator=(const CSwayIpc&) = delete;

    // Connects to the socket at path; false when nobody answers there.
    bool Connect(const std::string& path);
    bool IsConnected() const { return m_fd >= 0; }
    int GetFileDescriptor() const { return m_fd; }

    // Sends a request and waits (a few seconds at most) for its reply; false when the connection
    // fails or sway does not answer.
    bool Request(std::uint32_t type, const std::string& payload, std::string* pReply = nullptr);

    // Reads what has arrived without waiting; false when the connection has closed.
    bool ReadAvailable();
    // Takes the next complete message read so far; false when there is none.
    bool TakeMessage(std::uint32_t& type, std::string& payload);
    // A complete message has been read and waits to be taken.
    bool HasMessage() const;

private:
    bool Send(std::uint32_t type, const std::string& payload);

    int m_fd = -1;
    std::string m_input; // bytes read and not yet taken as messages
};

// Whether sway's reply to a command says that every command in it succeeded.
bool SwayCommandSucceeded(const std::string& reply);

// Whether the configuration text (sway's reply to GetConfig) binds the combination ("Ctrl+F9")
// with a bindsym of its own: modifiers in any order and spelling (Control, Mod1 for Alt), keys
// in any case. Bindings written with variables ($mod) are not recognised.
bool SwayConfigBinds(const std::string& config, const std::string& combo);
