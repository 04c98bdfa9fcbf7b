#include "platform/hotkeyforward.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include "text/uitext.h"

namespace {

constexpr const char* kNames[] = {"right",  "left", "down",      "up",       "right10", "left10",
                                  "down10", "up10", "autostart", "autostop", "step",    "snap"};
constexpr int kAnswerTimeoutMs = 2000;
// A sender writes its line at once: whatever takes longer is not one of ours.
constexpr std::uint64_t kLineDeadlineMs = 1000;
constexpr std::size_t kMaxSenders = 16;
constexpr std::size_t kMaxLine = 64; // no name is that long

std::uint64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
}

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Whether the process at the other end of a connected socket runs as this user.
bool PeerIsUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == geteuid();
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

// Whether the folder of the socket at path is a directory of the user's own that nobody else may
// enter, reached without a link: otherwise another user could have made it beforehand and put a
// socket of their own in it, or replace ours. *pFolder: the folder.
bool IsPrivateFolder(const std::string& path, std::string* pFolder)
{
    const std::size_t slash = path.find_last_of('/');
    *pFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    return lstat(pFolder->c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// Reads one line (without its newline) within the timeout for the whole line; false on timeout,
// end or error.
bool ReadLine(int fd, std::string& line)
{
    line.clear();
    const std::uint64_t deadline = NowMs() + kAnswerTimeoutMs;
    for (;;) {
        const std::uint64_t now = NowMs();
        if (now >= deadline)
            return false;
        pollfd pfd{fd, POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(deadline - now));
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
        if (line.size() >= kMaxLine)
            return false;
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
    // Without a runtime folder: one of our own, which nobody else may enter. Another user may
    // have made it first: both sides check it before using the socket in it.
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
    std::string folder;
    if (!IsPrivateFolder(path, &folder))
        return fail(ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "热键转发的文件夹 %1 不是本用户私有的：它须是本用户自己的"
                                                           "文件夹（不是链接），且只有本用户能进入。"
                                                           "抓图程序不接收 --hotkey 转发的热键。")),
                            folder));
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
    const int poll = epoll_create1(EPOLL_CLOEXEC);
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0 || poll < 0 || timer < 0) {
        const int error = errno;
        for (int f : {fd, poll, timer})
            if (f >= 0)
                close(f);
        return fail(ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "无法创建热键转发的套接字：%1")), std::strerror(error)));
    }
    const mode_t oldMask = umask(0077);
    const bool bBound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(oldMask);
    epoll_event listening{EPOLLIN, {.fd = fd}}, timed{EPOLLIN, {.fd = timer}};
    if (!bBound || listen(fd, 8) != 0 || epoll_ctl(poll, EPOLL_CTL_ADD, fd, &listening) != 0 ||
        epoll_ctl(poll, EPOLL_CTL_ADD, timer, &timed) != 0) {
        const int error = errno;
        for (int f : {fd, poll, timer})
            close(f);
        if (bBound)
            unlink(path.c_str());
        return fail(ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "无法在 %1 接收热键转发。")), path) + " (" +
                    std::strerror(error) + ")");
    }
    return std::unique_ptr<CHotKeyForwardServer>(new CHotKeyForwardServer(fd, poll, timer, path));
}

CHotKeyForwardServer::~CHotKeyForwardServer()
{
    for (Sender& sender : m_senders)
        close(sender.fd);
    close(m_nTimer);
    close(m_nPoll);
    close(m_fd);
    unlink(m_path.c_str());
}

void CHotKeyForwardServer::Drop(Sender& sender)
{
    epoll_ctl(m_nPoll, EPOLL_CTL_DEL, sender.fd, nullptr);
    close(sender.fd);
    sender.fd = -1;
}

void CHotKeyForwardServer::Accept(std::uint64_t now)
{
    for (;;) {
        const int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // none waiting
        }
        epoll_event readable{EPOLLIN, {.fd = fd}};
        if (!PeerIsUser(fd) || epoll_ctl(m_nPoll, EPOLL_CTL_ADD, fd, &readable) != 0) {
            close(fd);
            continue;
        }
        // Many at once are not the user's key presses: the oldest make room.
        if (m_senders.size() >= kMaxSenders) {
            Drop(m_senders.front());
            m_senders.erase(m_senders.begin());
        }
        m_senders.push_back(Sender{fd, now + kLineDeadlineMs, {}});
    }
}

bool CHotKeyForwardServer::Read(Sender& sender, int* pId)
{
    char buffer[128];
    for (;;) {
        const ssize_t n = recv(sender.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK; // an error: done with it
        if (n == 0)
            return true; // hung up before a whole line
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                *pId = HotKeyIdFromForwardName(sender.line);
                // A few bytes into an empty socket: this never waits.
                send(sender.fd, *pId ? "ok\n" : "unknown\n", *pId ? 3 : 8, MSG_NOSIGNAL | MSG_DONTWAIT);
                return true;
            }
            if (sender.line.size() >= kMaxLine)
                return true;
            sender.line += buffer[i];
        }
    }
}

void CHotKeyForwardServer::ArmTimer()
{
    itimerspec when{};
    if (!m_senders.empty()) {
        std::uint64_t first = m_senders.front().deadlineMs;
        for (const Sender& sender : m_senders)
            first = std::min(first, sender.deadlineMs);
        const std::uint64_t now = NowMs();
        const std::uint64_t ms = first > now ? first - now : 1;
        when.it_value.tv_sec = static_cast<time_t>(ms / 1000);
        when.it_value.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    }
    timerfd_settime(m_nTimer, 0, &when, nullptr);
}

void CHotKeyForwardServer::ProcessPendingEvents()
{
    std::uint64_t expirations = 0;
    while (read(m_nTimer, &expirations, sizeof expirations) > 0) {
    }
    const std::uint64_t now = NowMs();
    Accept(now);
    std::vector<int> ids;
    for (Sender& sender : m_senders) {
        int id = 0;
        if (Read(sender, &id) || now >= sender.deadlineMs)
            Drop(sender);
        if (id)
            ids.push_back(id);
    }
    std::erase_if(m_senders, [](const Sender& sender) { return sender.fd < 0; });
    ArmTimer();
    // Only now, with every sender answered: the handler may run a whole capture step, or a
    // nested event loop that comes back here.
    for (int id : ids)
        if (m_handler)
            m_handler(id);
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
    std::string folder;
    if (!IsPrivateFolder(path, &folder))
        return tell(ForwardResult::NotRunning,
                    ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "热键转发的文件夹 %1 不是本用户私有的：它须是本用户自己的"
                                                           "文件夹（不是链接），且只有本用户能进入。热键没有送出。")),
                            folder));
    const int fd = ConnectTo(path);
    if (fd < 0)
        return tell(
            ForwardResult::NotRunning,
            ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "抓图程序没有在运行，热键“%1”无处可送。请先启动抓图。")), name));
    if (!PeerIsUser(fd)) {
        close(fd);
        return tell(
            ForwardResult::NotRunning,
            ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "在 %1 接收热键的程序不是以本用户身份运行的，热键没有送出。")),
                    path));
    }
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
