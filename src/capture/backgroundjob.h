// CBackgroundJob: one job at a time on a thread of its own, so that the capture can paste a tile
// into the mosaic while the map program redraws after the next drag. Run waits for the job before
// it, so jobs never overlap and run in the order given; Wait returns once no job runs. Whatever a
// job writes is the caller's to read only after Wait (or the next Run) has returned.
//
// The thread starts with the first job and ends with the object, after the last job has run; where
// no thread can be started, a job runs on the caller's. A job that returns false or throws has
// failed (one that throws ends there), and TakeFailure tells so once.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CBackgroundJob {
public:
    CBackgroundJob() = default;
    ~CBackgroundJob();
    CBackgroundJob(const CBackgroundJob&) = delete;
    CBackgroundJob& operator=(const CBackgroundJob&) = delete;

    void Run(std::function<bool()> job);
    void Wait() const;
    // True when a job has failed since the last call; waits for the running job first.
    bool TakeFailure();

private:
    void Loop();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::function<bool()> m_job; // set while a job waits or runs
    bool m_quit = false;
    bool m_failed = false;
    std::thread m_thread;
};
