// Attaching a test to the private desktop session a CTest fixture started for it (sway, GNOME,
// KWin: the variables the fixture wrote; an Xvfb: its display), and the plain tools the desktop
// tests share: running programs in the session, waiting for a condition with or without the
// toolkit's event loop, and a scratch file name of the test's own.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace desktoptest {

// Takes the session's variables from the file named by the variable `fileVariable` (written by the
// fixture). Never falls back to the user's desktop: without the file the tests do not run.
bool UseTestSession(const char* fileVariable = "TILMAK_TEST_SWAY");

// Waits for cond, checked every 10 ms, up to timeout; true when it came.
bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// The same with the thread's Qt event loop running meanwhile (the session's events arrive there).
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 5000);

// Starts a program in the session; its process id, -1 when it did not start.
pid_t Spawn(std::vector<std::string> args);
// Runs a program in the session and waits for it; its exit status (-1 when it did not run).
int Run(std::vector<std::string> args);

// A file name in the scratch folder, the test process's own.
std::string TempPath(const std::string& name);

} // namespace desktoptest
