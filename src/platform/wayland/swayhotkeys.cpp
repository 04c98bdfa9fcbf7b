#include "platform/wayland/swayhotkeys.h"

#include <cstdlib>

#include <unistd.h>

#include "platform/wayland/keycombo.h"

std::unique_ptr<CSwayHotKeyService> CSwayHotKeyService::Create(const std::string& socketPath)
{
    std::unique_ptr<CSwayHotKeyService> service(new CSwayHotKeyService());
    service->m_pid = static_cast<long>(getpid());
    std::string reply;
    if (!service->m_commands.Connect(socketPath) || !service->m_events.Connect(socketPath) ||
        !service->m_events.Request(CSwayIpc::Subscribe, "[\"binding\"]", &reply) || !SwayCommandSucceeded(reply))
        return nullptr;
    return service;
}

CSwayHotKeyService::~CSwayHotKeyService()
{
    while (!m_combos.empty())
        UnregisterHotKey(m_combos.begin()->first);
}

std::string CSwayHotKeyService::Tag(int id) const
{
    return "tilmak-" + std::to_string(m_pid) + "-hotkey-" + std::to_string(id);
}

int CSwayHotKeyService::RegisterHotKey(int id, int modifiers, int vk)
{
    if (m_combos.count(id))
        return 0;
    const std::string combo = SwayKeyCombo(modifiers, vk);
    if (combo.empty())
        return 0;
    // A key the user has bound in sway's configuration is theirs: binding it here would replace
    // their binding, and releasing it would leave them with none.
    std::string config;
    if (m_commands.Request(CSwayIpc::GetConfig, {}, &config) && SwayConfigBinds(config, combo))
        return 0;
    std::string reply;
    if (!m_commands.Request(CSwayIpc::RunCommand, "bindsym --no-repeat " + combo + " nop " + Tag(id), &reply) ||
        !SwayCommandSucceeded(reply))
        return 0;
    m_combos[id] = combo;
    return 1;
}

void CSwayHotKeyService::UnregisterHotKey(int id)
{
    const auto it = m_combos.find(id);
    if (it == m_combos.end())
        return;
    m_commands.Request(CSwayIpc::RunCommand, "unbindsym " + it->second);
    m_combos.erase(it);
}

int CSwayHotKeyService::IdOfEvent(const std::string& payload) const
{
    // {"change": "run", "binding": {"command": "nop tilmak-<pid>-hotkey-<id>", ...}}
    const std::string prefix = "tilmak-" + std::to_string(m_pid) + "-hotkey-";
    const std::size_t at = payload.find(prefix);
    if (at == std::string::npos || payload.find("\"run\"") == std::string::npos)
        return 0;
    const int id = std::atoi(payload.c_str() + at + prefix.size());
    return m_combos.count(id) ? id : 0;
}

bool CSwayHotKeyService::HasQueuedEvents() const
{
    return m_events.HasMessage();
}

void CSwayHotKeyService::ProcessPendingEvents()
{
    m_events.ReadAvailable();
    std::uint32_t type = 0;
    std::string payload;
    while (m_events.TakeMessage(type, payload)) {
        if (type != CSwayIpc::BindingEvent)
            continue;
        const int id = IdOfEvent(payload);
        if (id && m_handler)
            m_handler(id);
    }
}
