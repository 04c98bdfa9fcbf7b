#include "framework/cmdtarget.h"

bool CCmdTarget::OnCmdMsg(int nID, CCmdUI* pCmdUI)
{
    auto it = m_entries.find(nID);
    if (it == m_entries.end())
        return false;
    const Entry& entry = it->second;
    if (pCmdUI) {
        if (entry.update) {
            entry.update(*pCmdUI);
            return true;
        }
        if (entry.command) {
            pCmdUI->Enable(true);
            return true;
        }
        return false;
    }
    if (!entry.command)
        return false;
    // A copy: the handler may replace this object's table, or destroy the object's neighbours.
    const std::function<void()> command = entry.command;
    command();
    return true;
}

bool CCmdTarget::HasCommandHandler(int nID) const
{
    auto it = m_entries.find(nID);
    return it != m_entries.end() && it->second.command;
}

void CCmdTarget::OnCommand(int nID, std::function<void()> handler)
{
    m_entries[nID].command = std::move(handler);
}

void CCmdTarget::OnUpdateCommandUI(int nID, std::function<void(CCmdUI&)> handler)
{
    m_entries[nID].update = std::move(handler);
}

CCmdUI QueryCommandState(const std::function<bool(int, CCmdUI*)>& route, int nID)
{
    CCmdUI state(nID);
    if (!route(nID, &state))
        state.Enable(false);
    return state;
}

bool ExecuteCommand(const std::function<bool(int, CCmdUI*)>& route, int nID)
{
    if (!QueryCommandState(route, nID).m_bEnabled)
        return false;
    return route(nID, nullptr);
}
