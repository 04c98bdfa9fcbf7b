#include "waitfor.h"

#include <thread>

namespace tilmaktest {

namespace {
constexpr std::chrono::milliseconds kLookEvery{10};
}

void Sleep(std::chrono::milliseconds interval)
{
    std::this_thread::sleep_for(interval);
}

bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout, Pause pause)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        pause(kLookEvery);
    }
}

} // namespace tilmaktest
