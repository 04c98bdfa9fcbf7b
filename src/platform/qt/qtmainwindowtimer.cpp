#include "platform/qt/qtmainwindowtimer.h"

#include <climits>

#include <QTimer>

CQtMainWindowTimer::CQtMainWindowTimer(QObject* pParent) : QObject(pParent) {}

CQtMainWindowTimer::~CQtMainWindowTimer() = default;

void CQtMainWindowTimer::SetTimer(int id, unsigned elapseMs)
{
    QTimer*& pTimer = m_timers[id];
    if (!pTimer) {
        pTimer = new QTimer(this);
        pTimer->setSingleShot(true);
        // The delay is what gives the map program time to redraw: a tick must never come early,
        // which a coarse timer may do by a twentieth of the interval.
        pTimer->setTimerType(Qt::PreciseTimer);
        connect(pTimer, &QTimer::timeout, this, [this, id] {
            if (Handler handler = m_handler)
                handler(id);
        });
    }
    pTimer->start(static_cast<int>(elapseMs > unsigned(INT_MAX) ? unsigned(INT_MAX) : elapseMs));
}

void CQtMainWindowTimer::KillTimer(int id)
{
    if (auto it = m_timers.find(id); it != m_timers.end())
        it->second->stop();
}

bool CQtMainWindowTimer::IsArmed(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}
