// What the KWin tests share: KWin's fake input as a trusted test program gets it (the fixture's
// copy of the program's desktop entry names the test), keys typed through it, and the program
// itself run in the session with what it says on its error output.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <linux/input-event-codes.h>

#include "desktopsession.h"
#include "imv.h"
#include "mapscreen.h"
#include "platform/kwin/kwinfakeinput.h"
#include "platform/kwin/kwinscreen.h"
#include "platform/wayland/waylandconnection.h"

namespace kwintest {

inline std::shared_ptr<CKWinFakeInput> FakeInput()
{
    std::string error;
    auto connection = CWaylandConnection::Open(&error);
    EXPECT_TRUE(connection) << error;
    std::shared_ptr<CKWinFakeInput> input = CKWinFakeInput::Bind(connection);
    EXPECT_TRUE(input) << "KWin offers no fake input to this test: its desktop entry did not make it trusted";
    return input;
}

// Types a combination: the modifiers' keys held around the key.
inline void Type(CKWinFakeInput& input, std::vector<std::uint32_t> modifiers, std::uint32_t key)
{
    for (std::uint32_t m : modifiers)
        input.Key(m, true);
    input.Key(key, true);
    input.Key(key, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        input.Key(*it, false);
    input.Roundtrip();
}

// The program run in the session, in Chinese, with a settings and state folder of its own and
// without X11; an executable copied there is one KWin does not trust.
class CProgram {
public:
    CProgram() : m_folder(desktoptest::TempPath("program")) { std::filesystem::create_directories(m_folder); }
    ~CProgram()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        std::filesystem::remove_all(m_folder);
    }
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    std::string CopyOf(const std::string& exe) const
    {
        const std::string copy = m_folder + "/tilmak";
        std::filesystem::copy_file(exe, copy, std::filesystem::copy_options::overwrite_existing);
        return copy;
    }
    // platform: TILMAK_PLATFORM, or empty for the program's own choice.
    bool Start(const std::string& exe, const char* platform)
    {
        m_pid = desktoptest::Spawn({"sh", "-c",
                                    "unset DISPLAY; export TILMAK_PLATFORM=\"$2\" XDG_CONFIG_HOME=\"$3\" "
                                    "XDG_STATE_HOME=\"$3\" LANG=zh_CN.UTF-8; [ -n \"$2\" ] || unset TILMAK_PLATFORM; "
                                    "exec \"$0\" 2>\"$1\"",
                                    exe, m_folder + "/stderr.txt", platform, m_folder});
        return m_pid > 0;
    }
    std::string Said() const
    {
        std::ifstream in(m_folder + "/stderr.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Whether it has ended within the time, with its status.
    bool Ended(std::chrono::milliseconds within, int* pStatus)
    {
        const bool bEnded = desktoptest::WaitFor([&] { return waitpid(m_pid, pStatus, WNOHANG) == m_pid; }, within);
        if (bEnded)
            m_pid = -1;
        return bEnded;
    }
    // The program tells what stops it, on its error output and in a message box, which the user
    // closes: the program then ends with status 1.
    void ExpectMessageAndEnd(CKWinFakeInput& input, const char* text)
    {
        EXPECT_TRUE(
            desktoptest::WaitFor([&] { return Said().find(text) != std::string::npos; }, std::chrono::seconds(20)))
            << Said();
        int status = 0;
        const bool bEnded = desktoptest::WaitFor(
            [&] {
                Type(input, {}, KEY_ENTER);
                return Ended(std::chrono::milliseconds(0), &status);
            },
            std::chrono::seconds(20));
        if (!bEnded) {
            CKWinScreen screen(input.GetConnection());
            desktoptest::SaveScreen(screen, desktoptest::TempPath("still-running.png"));
            ADD_FAILURE() << "the program did not end; the screen is in " << desktoptest::TempPath("still-running.png");
            return;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    }

private:
    std::string m_folder;
    pid_t m_pid = -1;
};

} // namespace kwintest
