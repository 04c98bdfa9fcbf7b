#include "app/programend.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

void EndWithin(const std::function<void()>& teardown, std::chrono::milliseconds bound, int status)
{
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool bDone = false;
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        if (!doneChanged.wait_for(lock, bound, [&] { return bDone; })) {
            std::fflush(nullptr);
            std::_Exit(status);
        }
    });
    teardown();
    {
        std::lock_guard lock(mutex);
        bDone = true;
    }
    doneChanged.notify_one();
    watch.join();
}
