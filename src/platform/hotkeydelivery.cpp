#include "platform/hotkeydelivery.h"

#include "platform/hotkeyforward.h"
#include "platform/hotkeyids.h"
#include "text/uitext.h"

std::string HotKeyDeliverySummary(HotKeyDelivery delivery)
{
    switch (delivery) {
    case HotKeyDelivery::X11Grab:
        return TrText(QT_TRANSLATE_NOOP("Tr", "在这个桌面上，热键由 X11 全局抓取送达。"));
    case HotKeyDelivery::SwayBinding:
        return TrText(QT_TRANSLATE_NOOP("Tr", "在这个桌面上，热键作为 sway 的按键绑定（通过 IPC）送达。"));
    case HotKeyDelivery::KGlobalAccel:
        return TrText(QT_TRANSLATE_NOOP("Tr", "在这个桌面上，热键由 KDE 的全局快捷键服务（kglobalaccel）送达，"
                                              "系统设置的“快捷键”中也列出它们。"));
    case HotKeyDelivery::PortalShortcuts:
        return TrText(QT_TRANSLATE_NOOP("Tr", "在这个桌面上，热键由桌面门户的全局快捷键送达：按哪个键由桌面决定，"
                                              "可在桌面的设置中更改（鼠标停在一行上可看到它的按键）。"));
    case HotKeyDelivery::CommandLine:
        break;
    }
    return TrText(QT_TRANSLATE_NOOP("Tr", "这个桌面不让程序注册热键：请在桌面的键盘设置中为每个热键绑定命令"
                                          "“tilmak --hotkey 名称”（鼠标停在一行上可看到它的命令）。"));
}

std::string HotKeyDeliveryText(HotKeyDelivery delivery, int id, const std::string& trigger)
{
    switch (delivery) {
    case HotKeyDelivery::X11Grab:
        return TrText(QT_TRANSLATE_NOOP("Tr", "X11 全局抓取"));
    case HotKeyDelivery::SwayBinding:
        return TrText(QT_TRANSLATE_NOOP("Tr", "sway 的 IPC 按键绑定"));
    case HotKeyDelivery::KGlobalAccel:
        return TrText(QT_TRANSLATE_NOOP("Tr", "KDE 全局快捷键（kglobalaccel）"));
    case HotKeyDelivery::PortalShortcuts:
        if (!trigger.empty())
            return ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "桌面门户的全局快捷键：%1")), trigger);
        break;
    case HotKeyDelivery::CommandLine:
        break;
    }
    return ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "在桌面的键盘设置中绑定命令：%1")), HotKeyCommand(id));
}

std::string HotKeyCommand(int id)
{
    return std::string("tilmak --hotkey ") + HotKeyForwardName(id);
}

std::string HotKeysByCommandLineText(const std::string& why)
{
    // The capture still works with hotkeys bound in the desktop's own settings.
    std::string names;
    for (int id = 1; id <= kHotKeyCount; ++id)
        names += std::string(id > 1 ? ", " : "") + HotKeyForwardName(id);
    return why + "\n\n" +
           ArgText(TrText(QT_TRANSLATE_NOOP(
                       "Tr", "请在桌面的键盘设置中把按键绑定到命令“tilmak --hotkey 名称”，名称为：%1。")),
                   names);
}

bool HotKeyReach::IsDeliveredByDesktop(int id) const
{
    switch (delivery) {
    case HotKeyDelivery::X11Grab:
    case HotKeyDelivery::SwayBinding:
    case HotKeyDelivery::KGlobalAccel:
        return true;
    case HotKeyDelivery::PortalShortcuts:
        return triggers.count(id) != 0;
    case HotKeyDelivery::CommandLine:
        break;
    }
    return false;
}

std::string HotKeyReach::GetTrigger(int id) const
{
    const auto it = triggers.find(id);
    return it == triggers.end() ? std::string() : it->second;
}
