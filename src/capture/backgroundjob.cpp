#include "capture/backgroundjob.h"

#include <system_error>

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

void CBackgroundJob::Run(std::function<bool()> job)
{
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_job; });
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { Loop(); });
            } catch (const std::system_error&) {
                // No thread to be had (no memory for its stack): the job runs here instead,
                // rather than wait for a thread that never comes.
                lock.unlock();
                bool failed = true;
                try {
                    failed = !job();
                } catch (...) {
                }
                lock.lock();
                m_failed = m_failed || failed;
                return;
            }
        }
        m_job = std::move(job);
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
            failed = !m_job();
        } catch (...) {
            failed = true;
        }
        lock.lock();
        m_failed = m_failed || failed;
        m_job = nullptr;
        m_changed.notify_all();
    }
}
