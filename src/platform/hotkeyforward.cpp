#include "platform/hotkeyforward.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "text/uitext.h"

namespace {

constexpr const char* kNames[] = {"right",  "left", "down",      "up",       "right10", "left10",
                                  "down10", "up10", "autostart", "autostop", "step",    "snap"};
constexpr int kAnswerTimeoutMs = 2000;

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int ConnectTo(const std::string& path)
{
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads one line (without its newline) within the timeout; false on timeout, end or error.
bool ReadLine(int fd, std::string& line)
{
    line.clear();
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, kAnswerTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return true;
        if (line.size() >= 64)
            return false; // no name is that long
        line += c;
    }
}

void WriteAll(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

const char* HotKeyForwardName(int id)
{
    return id >= 1 && id <= 12 ? kNames[id - 1] : "";
}

int HotKeyIdFromForwardName(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (int id = 1; id <= 12; ++id)
        if (lower == kNames[id - 1])
            return id;
    return 0;
}

std::string HotKeyForwardSocketPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/tilmak-hotkeys";
    // Without a runtime folder: one of our own, which nobody else may enter.
    const std::string folder = "/tmp/tilmak-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    return folder + "/hotkeys";
}

std::unique_ptr<CHotKeyForwardServer> CHotKeyForwardServer::Create(const std::string& path, std::string* pError)
{
    auto fail = [pError](std::string text) {
        if (pError)
            *pError = std::move(text);
        return nullptr;
    };
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return fail(ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "热键转发的套接字路径过长：%1")), path));
    const int other = ConnectTo(path);
    if (other >= 0) {
        close(other);
        return fail(TrText(QT_TRANSLATE_NOOP("Tr", "另一个抓图程序已在接收 --hotkey 转发的热键。")));
    }
    // Nobody answers: what is there is left over from a program that ended abruptly.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return fail(ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "热键转发的路径已被其他文件占用：%1")), path));
        unlink(path.c_str());
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return fail(ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "无法创建热键转发的套接字：%1")), std::strerror(errno)));
    const mode_t oldMask = umask(0077);
    const bool bBound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(oldMask);
    if (!bBound || listen(fd, 8) != 0) {
        const int error = errno;
        close(fd);
        return fail(ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "无法在 %1 接收热键转发。")), path) + " (" +
                    std::strerror(error) + ")");
    }
    return std::unique_ptr<CHotKeyForwardServer>(new CHotKeyForwardServer(fd, path));
}

CHotKeyForwardServer::~CHotKeyForwardServer()
{
    close(m_fd);
    unlink(m_path.c_str());
}

void CHotKeyForwardServer::ProcessPendingEvents()
{
    for (;;) {
        const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            return; // none waiting
        }
        std::string name;
        int id = 0;
        if (ReadLine(client, name)) {
            id = HotKeyIdFromForwardName(name);
            WriteAll(client, id ? "ok\n" : "unknown\n");
        }
        close(client);
        // After the answer: the handler may run a whole capture step, or a nested loop.
        if (id && m_handler)
            m_handler(id);
    }
}

ForwardResult ForwardHotKey(const std::string& path, const std::string& name, std::string* pMessage)
{
    auto tell = [pMessage](ForwardResult result, std::string text) {
        if (pMessage)
            *pMessage = std::move(text);
        return result;
    };
    std::string names;
    for (const char* known : kNames)
        names += std::string(names.empty() ? "" : ", ") + known;
    if (name.empty())
        return tell(ForwardResult::UnknownName,
                    ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "请在 --hotkey 后写出热键的名称：%1。")), names));
    if (!HotKeyIdFromForwardName(name))
        return tell(ForwardResult::UnknownName,
                    ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "没有名为“%1”的热键。")), name) +
                        ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "可用的名称：%1。")), names));
    const int fd = ConnectTo(path);
    if (fd < 0)
        return tell(
            ForwardResult::NotRunning,
            ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "抓图程序没有在运行，热键“%1”无处可送。请先启动抓图。")), name));
    WriteAll(fd, name + "\n");
    std::string answer;
    const bool bAnswered = ReadLine(fd, answer);
    close(fd);
    if (!bAnswered)
        return tell(ForwardResult::NotRunning,
                    ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "抓图程序没有应答热键“%1”。")), name));
    if (answer != "ok")
        return tell(ForwardResult::UnknownName,
                    ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "抓图程序不认识热键“%1”。")), name));
    return tell(ForwardResult::Delivered, {});
}
