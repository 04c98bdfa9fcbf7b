#include "progresstimes.h"

#include <QTimer>

#include "capture/tilmakdoc.h"

namespace desktoptest {

CProgressTimes::CProgressTimes(const CTilmakDoc& doc) : m_doc(doc), m_pPoll(std::make_unique<QTimer>())
{
    QObject::connect(m_pPoll.get(), &QTimer::timeout, [this] {
        const auto now = std::chrono::steady_clock::now();
        const CaptureProgress progress = m_doc.GetProgress();
        if (!progress.automatic)
            return;
        m_last = {now, progress.elapsedMs};
        if (!m_bSampled)
            m_first = m_last;
        m_bSampled = true;
    });
    m_pPoll->start(200);
}

CProgressTimes::~CProgressTimes() = default;

std::chrono::milliseconds CProgressTimes::GetPassed() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_last.at - m_first.at);
}

std::int64_t CProgressTimes::GetToldMs() const
{
    return static_cast<std::int64_t>(m_last.elapsedMs) - static_cast<std::int64_t>(m_first.elapsedMs);
}

} // namespace desktoptest
