#include "platform/hotkeydelivery.h"

#include "platform/hotkeyforward.h"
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
    case HotKeyDelivery::CommandLine:
        break;
    }
    return TrText(QT_TRANSLATE_NOOP("Tr", "这个桌面不让程序注册热键：请在桌面的键盘设置中为每个热键绑定命令"
                                          "“tilmak --hotkey 名称”（鼠标停在一行上可看到它的命令）。"));
}

std::string HotKeyDeliveryText(HotKeyDelivery delivery, int id)
{
    switch (delivery) {
    case HotKeyDelivery::X11Grab:
        return TrText(QT_TRANSLATE_NOOP("Tr", "X11 全局抓取"));
    case HotKeyDelivery::SwayBinding:
        return TrText(QT_TRANSLATE_NOOP("Tr", "sway 的 IPC 按键绑定"));
    case HotKeyDelivery::KGlobalAccel:
        return TrText(QT_TRANSLATE_NOOP("Tr", "KDE 全局快捷键（kglobalaccel）"));
    case HotKeyDelivery::CommandLine:
        break;
    }
    return ArgText(TrText(QT_TRANSLATE_NOOP("Tr", "在桌面的键盘设置中绑定命令：%1")),
                   std::string("tilmak --hotkey ") + HotKeyForwardName(id));
}
