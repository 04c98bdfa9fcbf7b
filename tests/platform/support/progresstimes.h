// Watching the times an automatic capture's progress tells (the progress panel's elapsed time, from
// which it estimates the rest) while the capture runs on a real desktop: they must be the time that
// passed, not only the intervals the capture waited, or the settle limits and the panel's times
// run slow wherever grabs and checks take time of their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

class CTilmakDoc;
class QTimer;

namespace desktoptest {

class CProgressTimes {
public:
    // Samples the document's progress every 200 ms from the thread's Qt event loop while it lives.
    explicit CProgressTimes(const CTilmakDoc& doc);
    ~CProgressTimes();
    CProgressTimes(const CProgressTimes&) = delete;
    CProgressTimes& operator=(const CProgressTimes&) = delete;

    // Between the first and the last sample taken while the capture ran automatically: the time
    // that passed, and how far the progress's elapsed time went in it. Both 0 before two samples.
    std::chrono::milliseconds GetPassed() const;
    std::int64_t GetToldMs() const;

private:
    struct Sample {
        std::chrono::steady_clock::time_point at;
        std::uint64_t elapsedMs = 0;
    };
    const CTilmakDoc& m_doc;
    std::unique_ptr<QTimer> m_pPoll;
    bool m_bSampled = false;
    Sample m_first;
    Sample m_last;
};

} // namespace desktoptest
