// The paste thread: jobs one at a time in the order given, their writes seen after Wait, and a job
// that throws or returns false told once.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "capture/backgroundjob.h"

namespace {

TEST(BackgroundJob, RunsInOrderAndToldOnceOfAFailure)
{
    CBackgroundJob worker;
    std::vector<int> order; // written by the jobs only, read after Wait
    for (int i = 0; i < 50; ++i)
        worker.Run([&order, i] {
            order.push_back(i);
            return true;
        });
    worker.Wait();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_FALSE(worker.TakeFailure());

    for (const bool throws : {true, false}) {
        SCOPED_TRACE(throws ? "thrown" : "returned");
        worker.Run([throws]() -> bool {
            if (throws)
                throw std::runtime_error("no memory for the tile");
            return false;
        });
        worker.Run([&order] { // the thread goes on after a failure
            order.push_back(50);
            return true;
        });
        EXPECT_TRUE(worker.TakeFailure());
        EXPECT_FALSE(worker.TakeFailure());
        EXPECT_EQ(order.back(), 50);
    }
}

TEST(BackgroundJob, EndsAfterItsLastJob)
{
    int done = 0;
    {
        CBackgroundJob worker;
        for (int i = 0; i < 2; ++i)
            worker.Run([&done] { return ++done > 0; });
    }
    EXPECT_EQ(done, 2);
}

} // namespace
