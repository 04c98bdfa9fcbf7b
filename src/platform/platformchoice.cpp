#include "platform/platformchoice.h"

#include <algorithm>
#include <cctype>

#include "text/uitext.h"

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Whether the colon-separated desktop list names one of the given desktops.
bool DesktopIsOneOf(const std::string& desktops, std::initializer_list<const char*> names)
{
    const std::string list = Lower(desktops);
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string entry = list.substr(start, end - start);
        for (const char* name : names)
            if (entry == name)
                return true;
        start = end + 1;
    }
    return false;
}

} // namespace

const char* PlatformName(PlatformKind kind)
{
    switch (kind) {
    case PlatformKind::X11:
        return "x11";
    case PlatformKind::Wlroots:
        return "wlroots";
    case PlatformKind::Portal:
        return "portal";
    case PlatformKind::KWin:
        return "kwin";
    }
    return "";
}

PlatformChoice ChoosePlatform(const SessionFacts& facts)
{
    PlatformChoice choice;
    if (!facts.forced.empty()) {
        for (PlatformKind kind : {PlatformKind::X11, PlatformKind::Wlroots, PlatformKind::Portal, PlatformKind::KWin})
            if (Lower(facts.forced) == PlatformName(kind)) {
                choice.candidates = {kind};
                return choice;
            }
        choice.error =
            ArgText(TrText(QT_TRANSLATE_NOOP(
                        "Tr", "环境变量 TILMAK_PLATFORM 的值“%1”无效，可用的值为 x11、wlroots、portal、kwin。")),
                    facts.forced);
        return choice;
    }

    const bool bWayland = !facts.waylandDisplay.empty() || Lower(facts.sessionType) == "wayland";
    if (!bWayland) {
        choice.candidates = {PlatformKind::X11};
        return choice;
    }
    auto& c = choice.candidates;
    auto add = [&c](PlatformKind kind) {
        if (std::find(c.begin(), c.end(), kind) == c.end())
            c.push_back(kind);
    };
    if (facts.bSwayAnswers || DesktopIsOneOf(facts.currentDesktop, {"sway", "wlroots", "river", "wayfire", "hyprland"}))
        add(PlatformKind::Wlroots);
    if (facts.bKWinOnBus && DesktopIsOneOf(facts.currentDesktop, {"kde"}))
        add(PlatformKind::KWin);
    if (facts.bPortalOnBus)
        add(PlatformKind::Portal);
    // A compositor we do not know may still offer the wlroots interfaces; trying costs nothing.
    add(PlatformKind::Wlroots);
    if (!facts.x11Display.empty())
        add(PlatformKind::X11);
    return choice;
}

std::string NoPlatformText(const std::vector<PlatformFailure>& failures)
{
    std::string text = TrText(QT_TRANSLATE_NOOP("Tr", "抓图无法在这个桌面上截屏和拖动地图。")) + "\n\n";
    for (const PlatformFailure& failure : failures)
        text += std::string("· ") + PlatformName(failure.kind) + ": " + TrText(failure.reason.c_str()) + "\n";
    text += "\n" + TrText(QT_TRANSLATE_NOOP(
                       "Tr", "您可以：\n"
                             "· 在 X11 会话中运行抓图（登录时选择 Xorg/X11 会话）；\n"
                             "· 在 sway 等 wlroots 合成器中运行；\n"
                             "· 若地图程序是 X11 程序，设置环境变量 TILMAK_PLATFORM=x11 通过 XWayland 抓取；\n"
                             "· 若猜错了桌面，用 TILMAK_PLATFORM（x11、wlroots、portal、kwin）指定一种方式。"));
    return text;
}

std::string NoBackendText(const SessionFacts& facts, const std::vector<PlatformFailure>& failures)
{
    // Chosen again: the reason for a bad choice is composed in the language installed by now.
    const PlatformChoice choice = ChoosePlatform(facts);
    if (choice.candidates.empty())
        return choice.error;
    if (choice.candidates == std::vector<PlatformKind>{PlatformKind::X11} && failures.size() == 1)
        return failures.front().reason;
    return NoPlatformText(failures);
}
