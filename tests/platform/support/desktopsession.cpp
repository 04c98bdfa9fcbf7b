#include "desktopsession.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "qtapplication.h"
#include "waitfor.h"

extern char** environ;

namespace desktoptest {

bool UseTestSession(const char* fileVariable)
{
    const char* file = std::getenv(fileVariable);
    std::ifstream in(file ? file : "");
    std::string line;
    int found = 0;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        setenv(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), 1);
        ++found;
    }
    if (found < 3) {
        std::fprintf(stderr,
                     "No test session: run these tests through ctest, which starts one "
                     "(%s names the file with its variables).\n",
                     fileVariable);
        return false;
    }
    unsetenv("DISPLAY");
    // A running capture of a program a test starts is kept in the session's folder (gone with
    // the session), never offered to the user's own program.
    std::string state =
        std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") + "/tilmak-state-XXXXXX";
    if (mkdtemp(state.data()))
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    return true;
}

bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout)
{
    return tilmaktest::WaitFor(cond, timeout);
}

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs)
{
    return tilmaktest::WaitFor(cond, std::chrono::milliseconds(timeoutMs), tilmaktest::ProcessEvents);
}

pid_t Spawn(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

int Run(std::vector<std::string> args)
{
    const pid_t pid = Spawn(std::move(args));
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/tilmak-desktop-" + std::to_string(::getpid()) + "-" + name;
}

} // namespace desktoptest
