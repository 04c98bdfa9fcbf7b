// The program's start on a session where it cannot work: it ends with a clear message on what was
// tried and what the user can do, never silently and never with a window that captures nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the program with exactly the given environment (plus PATH and HOME).
Outcome Start(const std::vector<std::string>& env)
{
    const char* exe = std::getenv("TILMAK_EXE");
    const std::string errFile = "/tmp/tilmak-start-" + std::to_string(getpid()) + ".err";
    std::vector<std::string> all = env;
    all.push_back(std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
    all.push_back("HOME=/tmp");
    all.push_back("LANG=zh_CN.UTF-8");
    all.push_back("XDG_RUNTIME_DIR=/tmp/tilmak-start-" + std::to_string(getpid()));
    std::vector<char*> envp;
    for (std::string& e : all)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = exe ? exe : "tilmak";
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (FILE* f = std::fopen(errFile.c_str(), "r")) {
        char buffer[4096];
        outcome.err.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    std::remove(errFile.c_str());
    return outcome;
}

} // namespace

TEST(Startup, WithoutAWayToCaptureTheProgramSaysWhatWasTriedAndWhatToDo)
{
    ASSERT_TRUE(std::getenv("TILMAK_EXE")) << "TILMAK_EXE names the program";
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::vector<const char*> said;
    };
    const Case cases[] = {
        {"a Wayland session whose compositor is gone",
         {"WAYLAND_DISPLAY=tilmak-no-such-display", "XDG_SESSION_TYPE=wayland", "XDG_CURRENT_DESKTOP=sway"},
         {"wlroots: ", "无法连接 Wayland 合成器", "您可以", "TILMAK_PLATFORM=x11"}},
        {"a platform forced by a wrong name", {"TILMAK_PLATFORM=mir"}, {"TILMAK_PLATFORM", "“mir”", "wlroots"}},
        {"KWin forced where no compositor answers",
         {"TILMAK_PLATFORM=kwin", "WAYLAND_DISPLAY=tilmak-no-such-display"},
         {"kwin: ", "您可以"}},
        {"no display at all stays with the X11 diagnosis", {}, {"DISPLAY"}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Start(c.env);
        EXPECT_EQ(outcome.status, 1) << c.what << "\n" << outcome.err;
        for (const char* text : c.said)
            EXPECT_NE(outcome.err.find(text), std::string::npos) << c.what << ": " << text << "\n" << outcome.err;
    }
}
