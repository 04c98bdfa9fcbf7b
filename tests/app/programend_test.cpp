// The program's last step: a teardown that returns lets the program go on as before; one that
// never returns (as the toolkit's can on Wayland) still lets the process end, with its status and
// with what it had written but not yet flushed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "app/programend.h"

TEST(ProgramEnd, ATeardownThatReturnsRunsWholeAndTheProgramGoesOn)
{
    int steps = 0;
    EndWithin([&] { ++steps; }, std::chrono::seconds(5), 3);
    EXPECT_EQ(steps, 1);
}

TEST(ProgramEndDeathTest, ATeardownThatNeverReturnsEndsTheProcessWithItsStatusAndItsOutput)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Beside the test (the death test's child runs the test again and must find the same file).
    const std::string path =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "programend-test.txt").string();
    for (int status : {0, 1, 3}) {
        std::filesystem::remove(path);
        EXPECT_EXIT(
            {
                std::FILE* pFile = std::fopen(path.c_str(), "w");
                std::fputs("written", pFile); // still in the stream's buffer
                std::promise<void> never;
                EndWithin([&] { never.get_future().wait(); }, std::chrono::milliseconds(200), status);
                std::abort();
            },
            testing::ExitedWithCode(status), "")
            << status;
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "written")
            << status;
    }
    std::filesystem::remove(path);
}
