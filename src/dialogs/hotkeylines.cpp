#include "dialogs/hotkeylines.h"

#include <algorithm>

#include "framework/uilanguage.h"

bool IsHotKeyUsable(const HotKeyReach& reach, const std::vector<HotKeyId>& refused, HotKeyId id)
{
    return reach.IsDeliveredByDesktop(id) && std::find(refused.begin(), refused.end(), id) == refused.end();
}

bool AnyHotKeyNeedsCommand(const HotKeyReach& reach, std::span<const HotKeyId> ids)
{
    return std::any_of(ids.begin(), ids.end(), [&](HotKeyId id) { return !reach.IsDeliveredByDesktop(id); });
}

QString HotKeyLineText(const CHotKey& binding, const std::vector<HotKeyId>& refused)
{
    const bool bRefused = std::find(refused.begin(), refused.end(), binding.id) != refused.end();
    return (bRefused ? QString::fromLatin1(kRefusedHotKeyMark) : QString()) +
           QString::fromStdString(binding.GetDisplayText()) + QStringLiteral(" : ") +
           Tr::tr(binding.description.c_str());
}

QString HotKeyLineText(const CHotKey& binding, const std::vector<HotKeyId>& refused, const HotKeyReach& reach)
{
    const QString description = Tr::tr(binding.description.c_str());
    if (!reach.IsDeliveredByDesktop(binding.id))
        return QString::fromStdString(HotKeyCommand(binding.id)) + QStringLiteral(" : ") + description;
    // The desktop's portal chose the key, which need not be the one the options hold.
    if (const std::string trigger = reach.GetTrigger(binding.id); !trigger.empty()) {
        const bool bRefused = std::find(refused.begin(), refused.end(), binding.id) != refused.end();
        return (bRefused ? QString::fromLatin1(kRefusedHotKeyMark) : QString()) + QString::fromStdString(trigger) +
               QStringLiteral(" : ") + description;
    }
    return HotKeyLineText(binding, refused);
}
