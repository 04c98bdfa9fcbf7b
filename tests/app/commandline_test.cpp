// The command line: how arguments are read (a table of cases, also for an option with a value as
// the program's table may hold one), and what the real program answers on a terminal for --help,
// --version and a command line it cannot read: no window, no display needed, GNU exit codes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "app/commandline.h"

namespace {

struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> options;
    std::string fileName;
    std::vector<std::string> toolkit;
    bool bError;
};

TEST(CommandLine, ArgumentsAreReadAsGnuProgramsReadThem)
{
    const std::vector<CommandLineOption> table = {
        {"--help", "-h", nullptr, "help"},
        {"--hotkey", nullptr, "NAME", "a value"},
    };
    const Case cases[] = {
        {{}, {}, "", {}, false},
        {{"地图.tif"}, {}, "地图.tif", {}, false},
        {{"--help"}, {{"--help", ""}}, "", {}, false},
        {{"-h", "map.tif"}, {{"--help", ""}}, "map.tif", {}, false},
        {{"--hotkey", "F9"}, {{"--hotkey", "F9"}}, "", {}, false},
        {{"--hotkey=ctrl+F9", "m.tif"}, {{"--hotkey", "ctrl+F9"}}, "m.tif", {}, false},
        {{"--", "--help"}, {}, "--help", {}, false},
        {{"-"}, {}, "-", {}, false},
        {{"-display", ":3", "m.tif", "-reverse"}, {}, "m.tif", {"-display", ":3", "-reverse"}, false},
        {{"--bogus"}, {}, "", {}, true},
        {{"-x", "m.tif"}, {}, "m.tif", {}, true},
        {{"--help=yes"}, {}, "", {}, true},
        {{"--hotkey"}, {}, "", {}, true},
        {{"a.tif", "b.tif"}, {}, "a.tif", {}, true},
        {{"--hel"}, {}, "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ParsedCommandLine parsed = ParseCommandLine(c.args, table);
        EXPECT_EQ(!parsed.error.isEmpty(), c.bError) << parsed.error.toStdString();
        if (c.bError)
            continue;
        EXPECT_EQ(parsed.options, c.options);
        EXPECT_EQ(parsed.fileName, c.fileName);
        EXPECT_EQ(parsed.toolkitArguments, c.toolkit);
    }
}

struct Answer {
    int status = -1;
    std::string out, err;
};

// The real program with the arguments, without a display, in the given language.
Answer RunProgram(const std::string& args, const char* lang)
{
    const std::string err = testing::TempDir() + "/tilmak-commandline.err";
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL= LANGUAGE= LANG=") + lang + " " +
                                TILMAK_EXECUTABLE + " " + args + " 2>" + err;
    Answer a;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return a;
    std::array<char, 4096> buffer{};
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        a.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    a.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* f = std::fopen(err.c_str(), "r")) {
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;)
            a.err.append(buffer.data(), n);
        std::fclose(f);
    }
    return a;
}

TEST(CommandLine, TheProgramAnswersOnTheTerminalWithoutAWindow)
{
    struct Expect {
        const char* args;
        const char* lang;
        int status;
        const char* outStart; // null: nothing on standard output
        const char* errStart; // null: nothing on standard error
    };
    const Expect cases[] = {
        {"--help", "zh_CN.UTF-8", 0, "用法：tilmak [选项]... [文件]\n", nullptr},
        {"-h", "en_US.UTF-8", 0, "Usage: tilmak [OPTION]... [FILE]\n", nullptr},
        {"--version", "zh_CN.UTF-8", 0, "tilmak (Tilmak) 1.", nullptr},
        {"--version map.tif", "C", 0, "tilmak (Tilmak) 1.", nullptr},
        {"--bogus", "zh_CN.UTF-8", 2, nullptr, "tilmak: 无法识别的选项“--bogus”\n用法：tilmak [选项]... [文件]\n"},
        {"-q map.tif", "en_US.UTF-8", 2, nullptr,
         "tilmak: unrecognized option '-q'\nUsage: tilmak [OPTION]... [FILE]\n"},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(std::string(e.args) + " in " + e.lang);
        const Answer a = RunProgram(e.args, e.lang);
        EXPECT_EQ(a.status, e.status);
        EXPECT_EQ(a.out.rfind(e.outStart ? e.outStart : "", 0), 0u) << a.out;
        EXPECT_EQ(a.out.empty(), !e.outStart);
        EXPECT_EQ(a.err.rfind(e.errStart ? e.errStart : "", 0), 0u) << a.err;
        EXPECT_EQ(a.err.empty(), !e.errStart);
    }
    EXPECT_NE(RunProgram("--help", "zh_CN.UTF-8").out.find("--version"), std::string::npos) << "every option is listed";
}

} // namespace
