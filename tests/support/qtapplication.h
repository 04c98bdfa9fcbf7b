// The Qt side of the test support: the application objects a test executable's main can make
// (see testmain.h), and the pause that lets a wait run the event loop (see waitfor.h).
#pragma once

#include <chrono>
#include <memory>

namespace tilmaktest {

// A QApplication, for tests of widgets.
std::shared_ptr<void> WidgetsApplication(int& argc, char** argv);

// A QCoreApplication, for tests whose services need only an event loop (sockets, timers, D-Bus).
std::shared_ptr<void> CoreApplication(int& argc, char** argv);

// Runs this thread's Qt events for the interval: the pause of a wait whose condition needs the
// event loop, as in WaitFor(cond, timeout, ProcessEvents).
void ProcessEvents(std::chrono::milliseconds interval);

} // namespace tilmaktest
