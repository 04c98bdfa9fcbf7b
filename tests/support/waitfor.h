// Waiting in tests for something another process, thread or the event loop brings about: one
// look at the condition every few milliseconds until it holds or the time is up, never a fixed
// sleep that is too short on a loaded machine and too long everywhere else.
#pragma once

#include <chrono>
#include <functional>

namespace tilmaktest {

// What a wait does between two looks at its condition, for up to the interval it is given.
using Pause = void (*)(std::chrono::milliseconds interval);

// Sleeps the thread: for waits on other processes and threads.
void Sleep(std::chrono::milliseconds interval);

// Looks at cond until it holds or timeout has passed, pausing between looks (Sleep, or the Qt
// part's ProcessEvents where the condition needs the event loop); true when it held.
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(5),
             Pause pause = Sleep);

} // namespace tilmaktest
