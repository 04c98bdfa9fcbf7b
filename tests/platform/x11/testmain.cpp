// The tests run on the private Xvfb that CTest starts for them; listing them needs no display.
#include <gtest/gtest.h>

#include "x11testing.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests) && !x11test::UseTestDisplay())
        return 1;
    return RUN_ALL_TESTS();
}
