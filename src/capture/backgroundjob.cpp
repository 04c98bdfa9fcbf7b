#include "capture/backgroundjob.h"

CBackgroundJob::~CBackgroundJob()
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_job; });
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void CBackgroundJob::Run(std::function<void()> job)
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_job; });
        m_job = std::move(job);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Loop(); });
    }
    m_changed.notify_all();
}

void CBackgroundJob::Wait() const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_job; });
}

bool CBackgroundJob::TakeFailure()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_job; });
    const bool failed = m_failed;
    m_failed = false;
    return failed;
}

void CBackgroundJob::Loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || m_job; });
        if (!m_job)
            return;
        lock.unlock();
        bool failed = false;
        try {
            m_job();
        } catch (...) {
            failed = true;
        }
        lock.lock();
        m_failed = m_failed || failed;
        m_job = nullptr;
        m_changed.notify_all();
    }
}
