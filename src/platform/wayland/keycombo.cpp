#include "platform/wayland/keycombo.h"

#include <xkbcommon/xkbcommon.h>

#include "platform/x11/vkkeysym.h"
#include "settings/hotkey.h"

namespace {

std::string Combo(int modifiers, int vk, const char* ctrl, const char* alt, const char* shift)
{
    const unsigned long keysym = VirtualKeyToKeysym(vk);
    char name[64];
    if (!keysym || xkb_keysym_get_name(static_cast<xkb_keysym_t>(keysym), name, sizeof name) <= 0)
        return {};
    std::string combo;
    if (modifiers & MOD_CONTROL)
        combo += ctrl;
    if (modifiers & MOD_ALT)
        combo += alt;
    if (modifiers & MOD_SHIFT)
        combo += shift;
    return combo + name;
}

} // namespace

std::string SwayKeyCombo(int modifiers, int vk)
{
    return Combo(modifiers, vk, "Ctrl+", "Alt+", "Shift+");
}

std::string ShortcutsTrigger(int modifiers, int vk)
{
    return Combo(modifiers, vk, "CTRL+", "ALT+", "SHIFT+");
}
