#include "platform/sim/simtimer.h"

#include <algorithm>

void CSimTimer::SetTimer(int id, unsigned elapseMs)
{
    KillTimer(id);
    m_pending.push_back(Pending{id, m_now + elapseMs, m_order++});
    ++m_armCount;
    auto it = std::find_if(m_lastInterval.begin(), m_lastInterval.end(), [id](const auto& p) { return p.first == id; });
    if (it == m_lastInterval.end())
        m_lastInterval.emplace_back(id, elapseMs);
    else
        it->second = elapseMs;
}

void CSimTimer::KillTimer(int id)
{
    std::erase_if(m_pending, [id](const Pending& p) { return p.id == id; });
}

bool CSimTimer::IsArmed(int id) const
{
    return std::any_of(m_pending.begin(), m_pending.end(), [id](const Pending& p) { return p.id == id; });
}

unsigned CSimTimer::GetLastInterval(int id) const
{
    for (const auto& p : m_lastInterval)
        if (p.first == id)
            return p.second;
    return 0;
}

bool CSimTimer::FireNext()
{
    if (m_pending.empty())
        return false;
    auto it = std::min_element(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    const int id = it->id;
    m_now = std::max(m_now, it->due);
    m_pending.erase(it);
    if (m_handler)
        m_handler(id);
    return true;
}

int CSimTimer::RunUntilIdle(int maxTicks)
{
    int fired = 0;
    while (fired < maxTicks && FireNext())
        ++fired;
    return fired;
}
