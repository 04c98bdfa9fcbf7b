// Hotkeys forwarded from the command line to the running program over its socket: in the
// process, and through the real `tilmak --hotkey NAME`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/hotkeyforward.h"
#include "settings/hotkey.h"

extern char** environ;

namespace {

std::string TempSocket(const char* name)
{
    return "/tmp/tilmak-fwd-" + std::to_string(getpid()) + "-" + name;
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
