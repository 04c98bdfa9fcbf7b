// Without a usable X display the program must say what is wrong: no display at all, a Wayland
// session without XWayland, a display that does not answer. (The server without XTEST is in
// bare_test.cpp.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "platform/x11/x11connection.h"

namespace {

// Sets or clears environment variables for one test and puts them back after.
class ScopedEnv {
public:
    void Set(const char* name, const char* value)
    {
        Save(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        for (auto& [name, value] : m_saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    void Save(const char* name)
    {
        const char* v = std::getenv(name);
        m_saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// A display number nobody serves.
std::string UnusedDisplay()
{
    for (int n = 4000;; ++n) {
        struct stat st;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (stat(socket.c_str(), &st) != 0)
            return ":" + std::to_string(n);
    }
}

} // namespace

TEST(X11Diagnosis, EachMissingDisplayIsNamedWithWhatToDo)
{
    const std::string unused = UnusedDisplay();
    struct Case {
        const char* name;
        const char* display;
        const char* wayland;
        const char* sessionType;
        X11Problem problem;
        const char* mentions; // a word the message must contain
    };
    const Case cases[] = {
        {"no DISPLAY", nullptr, nullptr, nullptr, X11Problem::NoDisplay, "DISPLAY"},
        {"empty DISPLAY", "", nullptr, "x11", X11Problem::NoDisplay, "DISPLAY"},
        {"Wayland, no XWayland", nullptr, "wayland-0", "wayland", X11Problem::WaylandWithoutXWayland, "X11"},
        {"Wayland by session type only", nullptr, nullptr, "wayland", X11Problem::WaylandWithoutXWayland, "Wayland"},
        {"Wayland, XWayland not answering", unused.c_str(), "wayland-0", nullptr, X11Problem::WaylandWithoutXWayland,
         "XWayland"},
        {"a display nobody serves", unused.c_str(), nullptr, nullptr, X11Problem::CannotOpenDisplay, unused.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv env;
        env.Set("DISPLAY", c.display);
        env.Set("WAYLAND_DISPLAY", c.wayland);
        env.Set("XDG_SESSION_TYPE", c.sessionType);
        for (bool bNeedXTest : {false, true}) {
            X11Diagnosis diag;
            EXPECT_FALSE(CX11Connection::Open(bNeedXTest, &diag));
            EXPECT_EQ(diag.problem, c.problem);
            const std::string text = GetX11ProblemText(diag);
            EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
        }
    }
    EXPECT_TRUE(GetX11ProblemText(X11Diagnosis{}).empty());
}
