// Hotkeys forwarded from the command line to the running program over its socket: in the
// process, and through the real `tilmak --hotkey NAME`; senders that never finish their line
// beside the program's event loop; folders and sockets of another user.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "platform/hotkeyforward.h"
#include "platform/qt/qtsocketpump.h"
#include "settings/hotkey.h"

extern char** environ;

namespace {

// A folder of this process's own, nobody else's to enter, for its sockets and files.
const std::string& PrivateFolder()
{
    static const std::string folder = [] {
        std::string name = "/tmp/tilmak-fwd-XXXXXX";
        return mkdtemp(name.data()) ? name : std::string();
    }();
    return folder;
}

// Removes the private folder when the tests are done.
struct RemovePrivateFolder : testing::Environment {
    void TearDown() override
    {
        std::error_code ec;
        if (!PrivateFolder().empty())
            std::filesystem::remove_all(PrivateFolder(), ec);
    }
};
const testing::Environment* const g_cleanup = testing::AddGlobalTestEnvironment(new RemovePrivateFolder);

std::string TempSocket(const char* name)
{
    return PrivateFolder() + "/" + name;
}

// A raw connection to the socket at path, as any process of the user could open one.
int Connect(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// What the program answered on fd within a few seconds: its line, "" when it hung up without one,
// "(nothing)" when it did neither.
std::string Answer(int fd)
{
    std::string got;
    char c = 0;
    for (;;) {
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, 5000) <= 0)
            return "(nothing)";
        if (read(fd, &c, 1) != 1 || c == '\n')
            return got;
        got += c;
    }
}

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "hotkeyforward_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    return *QCoreApplication::instance();
}

// Serves the server until the future is ready.
template <class T>
T Serve(CHotKeyForwardServer& server, std::future<T>& result)
{
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        pollfd pfd{server.GetFileDescriptor(), POLLIN, 0};
        if (poll(&pfd, 1, 20) > 0)
            server.ProcessPendingEvents();
    }
    return result.get();
}

// Runs the program with the arguments; its exit status and what it wrote on standard error.
int RunProgram(std::vector<std::string> args, std::string* pErr)
{
    const std::string errFile = TempSocket("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (FILE* f = std::fopen(errFile.c_str(), "r")) {
        char buffer[1024];
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        pErr->assign(buffer, n);
        std::fclose(f);
    }
    std::remove(errFile.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(HotKeyForward, NamesAreTheBindingsIds)
{
    const std::pair<const char*, int> names[] = {{"right", CAPDIR_RIGHT},
                                                 {"up10", CAPDIR_UP10},
                                                 {"AutoStart", AUTOSTART},
                                                 {"autostop", AUTOSTOP},
                                                 {"step", STEP},
                                                 {"snap", SNAP},
                                                 {"", 0},
                                                 {"f9", 0},
                                                 {"step ", 0}};
    for (const auto& [name, id] : names)
        EXPECT_EQ(HotKeyIdFromForwardName(name), id) << name;
    for (int id = 1; id <= kHotKeyCount; ++id)
        EXPECT_EQ(HotKeyIdFromForwardName(HotKeyForwardName(id)), id);
}

TEST(HotKeyForward, DeliversKnownNamesOnlyAndSaysWhenNobodyListens)
{
    ASSERT_FALSE(PrivateFolder().empty());
    const std::string path = TempSocket("sock");
    std::string message;
    EXPECT_EQ(ForwardHotKey(path, "step", &message), ForwardResult::NotRunning);
    EXPECT_NE(message.find("没有在运行"), std::string::npos) << message;

    // A socket left over from a program that ended abruptly is taken over.
    {
        auto first = CHotKeyForwardServer::Create(path);
        ASSERT_TRUE(first);
    }
    auto server = CHotKeyForwardServer::Create(path);
    ASSERT_TRUE(server);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the socket is the user's own";
    std::vector<int> ids;
    server->SetHandler([&](int id) { ids.push_back(id); });

    // A second program does not take the first one's keys.
    std::string error;
    EXPECT_FALSE(CHotKeyForwardServer::Create(path, &error));
    EXPECT_NE(error.find("另一个"), std::string::npos) << error;

    for (const char* name : {"autostart", "SNAP"}) {
        auto sent = std::async(std::launch::async, [&] { return ForwardHotKey(path, name); });
        EXPECT_EQ(Serve(*server, sent), ForwardResult::Delivered) << name;
    }
    auto unknown = std::async(std::launch::async, [&] { return ForwardHotKey(path, "jump", &message); });
    EXPECT_EQ(Serve(*server, unknown), ForwardResult::UnknownName);
    EXPECT_NE(message.find("autostart"), std::string::npos) << "the known names are listed: " << message;
    EXPECT_EQ(ids, (std::vector<int>{AUTOSTART, SNAP}));

    server.reset();
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the socket goes with the server";
}

TEST(HotKeyForward, TheProgramsCommandLineForwards)
{
    const char* exe = std::getenv("TILMAK_EXE");
    ASSERT_TRUE(exe) << "TILMAK_EXE names the program";
    ASSERT_FALSE(PrivateFolder().empty());
    const std::string runtime = TempSocket("runtime");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The messages in the interface's own language. No display: forwarding must not need one.
    setenv("LANG", "zh_CN.UTF-8", 1);
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");

    std::string err;
    EXPECT_EQ(RunProgram({exe, "--hotkey", "step"}, &err), 1);
    EXPECT_NE(err.find("没有在运行"), std::string::npos) << err;

    auto server = CHotKeyForwardServer::Create(HotKeyForwardSocketPath());
    ASSERT_TRUE(server);
    std::vector<int> ids;
    server->SetHandler([&](int id) { ids.push_back(id); });
    for (std::vector<std::string> args :
         {std::vector<std::string>{exe, "--hotkey", "autostop"}, std::vector<std::string>{exe, "--hotkey=right10"}}) {
        auto run = std::async(std::launch::async, [&] { return RunProgram(args, &err); });
        EXPECT_EQ(Serve(*server, run), 0) << args[1] << ": " << err;
    }
    auto bad = std::async(std::launch::async, [&] { return RunProgram({exe, "--hotkey", "sideways"}, &err); });
    EXPECT_EQ(Serve(*server, bad), 2);
    EXPECT_NE(err.find("sideways"), std::string::npos) << err;
    auto missing = std::async(std::launch::async, [&] { return RunProgram({exe, "--hotkey"}, &err); });
    EXPECT_EQ(Serve(*server, missing), 2);
    EXPECT_EQ(ids, (std::vector<int>{AUTOSTOP, CAPDIR_RIGHT10}));
    server.reset();
    rmdir(runtime.c_str());
}

// The program reads its senders as the window's event loop runs, never waiting for one: senders
// that connect and send nothing, and one that sends a byte now and then, hold neither the loop
// (a timer keeps ticking) nor the key of a sender that writes its line at once. They are hung up
// on once their time is up.
TEST(HotKeyForward, SendersThatSendNothingOrCrawlNeverHoldTheEventLoop)
{
    ASSERT_FALSE(PrivateFolder().empty());
    QCoreApplication& app = App();
    const std::string path = TempSocket("busy");
    auto server = CHotKeyForwardServer::Create(path);
    ASSERT_TRUE(server);
    std::vector<int> ids;
    server->SetHandler([&](int id) { ids.push_back(id); });
    CHotKeyForwardServer* pServer = server.get();
    CQtSocketPump pump(*pServer);

    // Connected beside the loop: more than the socket's backlog wait in connect until the
    // program takes them.
    std::vector<int> idle(10, -1);
    int crawler = -1;
    std::thread senders([&] {
        for (int& fd : idle)
            fd = Connect(path);
        crawler = Connect(path);
        for (const char* byte : {"s", "t", "e", "p", "\n"}) {
            if (send(crawler, byte, 1, MSG_NOSIGNAL) != 1)
                return; // hung up on
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
    });
    std::future<ForwardResult> sent;
    QTimer::singleShot(100, &app,
                       [&] { sent = std::async(std::launch::async, [&] { return ForwardHotKey(path, "snap"); }); });

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
        if (last > 3000)
            app.quit();
    });
    tick.start(20);
    app.exec();
    senders.join();
    ASSERT_TRUE(std::all_of(idle.begin(), idle.end(), [](int fd) { return fd >= 0; }));
    ASSERT_GE(crawler, 0);

    EXPECT_LT(longest, 1000) << "the event loop stood still for " << longest << " ms";
    ASSERT_TRUE(sent.valid());
    EXPECT_EQ(sent.get(), ForwardResult::Delivered);
    EXPECT_EQ(ids, std::vector<int>{SNAP}) << "the crawling sender's key was taken, or the quick one's was not";
    for (int fd : idle) {
        EXPECT_EQ(Answer(fd), "") << "an idle sender was not hung up on";
        close(fd);
    }
    EXPECT_EQ(Answer(crawler), "");
    close(crawler);
}

// Forwarding goes only through a folder of the user's own that nobody else may enter: one that
// another user made first (or made open to all, or a link to theirs) would let them take the
// socket. Neither side uses it, and both say why.
TEST(HotKeyForward, AFolderThatIsNotTheUsersOwnIsRefusedOnBothSides)
{
    ASSERT_FALSE(PrivateFolder().empty());
    const std::string open = TempSocket("open"), mine = TempSocket("mine"), link = TempSocket("link"),
                      theirs = TempSocket("theirs");
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
    ASSERT_EQ(symlink(mine.c_str(), link.c_str()), 0);
    std::vector<std::string> folders = {open, link};
    if (geteuid() == 0) {
        ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
        folders.push_back(theirs);
    }
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string path = folder + "/hotkeys";
        std::string error, message;
        EXPECT_FALSE(CHotKeyForwardServer::Create(path, &error));
        EXPECT_NE(error.find("不是本用户私有的"), std::string::npos) << error;
        EXPECT_NE(access(path.c_str(), F_OK), 0) << "a socket was made there";
        EXPECT_EQ(ForwardHotKey(path, "step", &message), ForwardResult::NotRunning);
        EXPECT_NE(message.find("不是本用户私有的"), std::string::npos) << message;
    }
}

// Each side checks who runs at the other end of the socket: a listener of another user put in
// the user's folder gets no key, and a sender of another user is hung up on. Needs root, to be
// another user.
TEST(HotKeyForward, TheOtherEndMustRunAsTheUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run a process as another user";
    ASSERT_FALSE(PrivateFolder().empty());
    // Where the other user can reach: outside the private folder.
    std::string open = "/tmp/tilmak-fwd-public-XXXXXX";
    ASSERT_NE(mkdtemp(open.data()), nullptr);
    ASSERT_EQ(chmod(open.c_str(), 0777), 0);

    // A listener of another user, moved into the user's folder.
    {
        const std::string theirs = open + "/listener", path = TempSocket("planted");
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(1);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, theirs.c_str(), sizeof address.sun_path - 1);
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0)
                _exit(2);
            (void)!write(ready[1], "r", 1);
            for (;;) {
                const int client = accept(fd, nullptr, nullptr);
                char buffer[64];
                if (client >= 0 && read(client, buffer, sizeof buffer) > 0)
                    (void)!write(client, "ok\n", 3);
            }
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << "the other user's listener did not start";
        ASSERT_EQ(rename(theirs.c_str(), path.c_str()), 0);
        std::string message;
        EXPECT_EQ(ForwardHotKey(path, "step", &message), ForwardResult::NotRunning);
        EXPECT_NE(message.find("不是以本用户身份运行的"), std::string::npos) << message;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(ready[0]);
        unlink(path.c_str());
    }

    // A sender of another user, reaching the program's socket where it was moved to be reached.
    {
        const std::string path = TempSocket("reached"), reachable = open + "/reachable";
        auto server = CHotKeyForwardServer::Create(path);
        ASSERT_TRUE(server);
        std::vector<int> ids;
        server->SetHandler([&](int id) { ids.push_back(id); });
        ASSERT_EQ(rename(path.c_str(), reachable.c_str()), 0);
        ASSERT_EQ(chmod(reachable.c_str(), 0777), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(1);
            const int fd = Connect(reachable);
            if (fd < 0)
                _exit(2);
            (void)!send(fd, "step\n", 5, MSG_NOSIGNAL); // refused already, or not yet
            _exit(Answer(fd) == "" ? 0 : 3);
        }
        auto done = std::async(std::launch::async, [pid] {
            int status = 0;
            waitpid(pid, &status, 0);
            return status;
        });
        const int status = Serve(*server, done);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_TRUE(ids.empty()) << "another user's key was taken";
        rename(reachable.c_str(), path.c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(open, ec);
}
