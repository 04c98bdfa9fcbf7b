#include "testbackend.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/backendfactory.h"

namespace desktoptest {

CTestBackend::CTestBackend(PlatformKind kind, std::function<void()> whileStarting)
    : m_pBackend(CreatePlatformBackend(kind))
{
    if (!m_pBackend->Open()) {
        m_failure = m_pBackend->GetFailure();
        ADD_FAILURE() << PlatformName(kind) << " does not open: " << m_failure;
        return;
    }
    PlatformHost host;
    host.onTimer = [this](int id) {
        if (m_onTimer)
            m_onTimer(id);
    };
    host.onScreenLost = [this](const std::string& text) { m_lost = text; };
    std::thread helper;
    if (whileStarting)
        helper = std::thread(whileStarting);
    m_bStarted = m_pBackend->Start(host, &m_failure);
    if (helper.joinable())
        helper.join();
    if (!m_bStarted)
        ADD_FAILURE() << PlatformName(kind) << " does not start: " << m_failure;
}

CTestBackend::~CTestBackend() = default;

} // namespace desktoptest
