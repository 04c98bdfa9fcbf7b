#include "platform/wayland/swayipc.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
constexpr std::size_t kHeaderSize = kMagicSize + 8;
constexpr int kReplyTimeoutMs = 5000;

} // namespace

CSwayIpc::~CSwayIpc()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool CSwayIpc::Connect(const std::string& path)
{
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool CSwayIpc::Send(std::uint32_t type, const std::string& payload)
{
    std::string message(kMagic, kMagicSize);
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    message += payload;
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t n = send(m_fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool CSwayIpc::Request(std::uint32_t type, const std::string& payload, std::string* pReply)
{
    if (m_fd < 0 || !Send(type, payload))
        return false;
    for (;;) {
        std::uint32_t replyType = 0;
        std::string reply;
        if (TakeMessage(replyType, reply)) {
            if (replyType != type)
                continue; // an event that came first; this connection is not the events' one
            if (pReply)
                *pReply = std::move(reply);
            return true;
        }
        pollfd pfd{m_fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, kReplyTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || !ReadAvailable())
            return false;
    }
}

bool CSwayIpc::ReadAvailable()
{
    if (m_fd < 0)
        return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            m_input.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false; // closed, or broken
    }
}

bool CSwayIpc::HasMessage() const
{
    if (m_input.size() < kHeaderSize)
        return false;
    std::uint32_t length = 0;
    std::memcpy(&length, m_input.data() + kMagicSize, 4);
    return m_input.size() >= kHeaderSize + length;
}

bool CSwayIpc::TakeMessage(std::uint32_t& type, std::string& payload)
{
    if (!HasMessage())
        return false;
    std::uint32_t length = 0;
    std::memcpy(&length, m_input.data() + kMagicSize, 4);
    std::memcpy(&type, m_input.data() + kMagicSize + 4, 4);
    payload = m_input.substr(kHeaderSize, length);
    m_input.erase(0, kHeaderSize + length);
    return true;
}

bool SwayCommandSucceeded(const std::string& reply)
{
    // The reply is a list with one object per command: every one must say "success": true.
    std::size_t count = 0;
    for (std::size_t at = reply.find("\"success\""); at != std::string::npos; at = reply.find("\"success\"", at + 1)) {
        std::size_t value = reply.find(':', at);
        if (value == std::string::npos)
            return false;
        value = reply.find_first_not_of(" \t\r\n", value + 1);
        if (value == std::string::npos || reply.compare(value, 4, "true") != 0)
            return false;
        ++count;
    }
    return count > 0;
}

namespace {

// A combination as a set of lower-case parts with one spelling per modifier.
std::set<std::string> ComboParts(const std::string& combo)
{
    std::set<std::string> parts;
    std::stringstream in(combo);
    std::string part;
    while (std::getline(in, part, '+')) {
        std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (part == "control")
            part = "ctrl";
        else if (part == "mod1")
            part = "alt";
        parts.insert(part);
    }
    return parts;
}

} // namespace

bool SwayConfigBinds(const std::string& config, const std::string& combo)
{
    const std::set<std::string> wanted = ComboParts(combo);
    // The reply is JSON: lines of the configuration are separated by an escaped newline.
    std::string text = config;
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
        text.replace(at, 2, "\n");
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::stringstream words(line);
        std::string word;
        if (!(words >> word) || word != "bindsym")
            continue;
        while (words >> word && word.rfind("--", 0) == 0) {
        }
        if (!word.empty() && ComboParts(word) == wanted)
            return true;
    }
    return false;
}
