// A platform backend made by the program's own factory and started as the program starts it, for
// the tests on a real desktop: they grab, drag and capture through exactly what the program gets.
// The timer's ticks go wherever the test says, and what the backend says when the desktop takes
// the screen away is kept.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/platformchoice.h"

namespace desktoptest {

class CTestBackend {
public:
    // Opens and starts the backend of kind; whileStarting, when given, runs on a thread of its own
    // while it starts (the user answering the desktop's dialog). What fails is added to the test.
    explicit CTestBackend(PlatformKind kind, std::function<void()> whileStarting = {});
    ~CTestBackend();
    CTestBackend(const CTestBackend&) = delete;
    CTestBackend& operator=(const CTestBackend&) = delete;

    bool IsStarted() const { return m_bStarted; }
    // Why it did not open or start, as the user would be told.
    const std::string& GetFailure() const { return m_failure; }
    IPlatformBackend& Get() { return *m_pBackend; }
    CapturePlatform GetPlatform() { return m_pBackend->GetCapturePlatform(); }
    IScreen& GetScreen() { return *GetPlatform().pScreen; }
    IPointer& GetPointer() { return *GetPlatform().pPointer; }

    void SetTimerHandler(std::function<void(int id)> handler) { m_onTimer = std::move(handler); }
    // What the backend said when the desktop took the screen away; empty while it has not.
    const std::string& GetScreenLost() const { return m_lost; }

private:
    std::unique_ptr<IPlatformBackend> m_pBackend;
    bool m_bStarted = false;
    std::string m_failure;
    std::function<void(int id)> m_onTimer;
    std::string m_lost;
};

} // namespace desktoptest
