// The program's last step, the toolkit's own teardown, bounded in time: past the bound the process
// ends at once with the status it was ending with. Everything the program keeps is written before
// that step; what the step has left to do is the toolkit's and goes with the process.
//
// On Wayland the toolkit's teardown stops the threads that read from the compositor, and that stop
// can wait forever: when the main thread has just prepared a read on behalf of a reader thread and
// the stop comes before that thread runs (likely on a busy machine), the thread quits with the read
// still prepared, and the remaining reader waits for it in vain. The windows are gone then and the
// user believes the program ended, yet it stays, and a script that waits on it hangs.
#pragma once

#include <chrono>
#include <functional>

// Runs teardown; if it has not returned within bound, flushes the standard streams and ends the
// process with status (no further destructors run).
void EndWithin(const std::function<void()>& teardown, std::chrono::milliseconds bound, int status);
