#include "settings/hotkey.h"

#include "settings/keynames.h"

void CHotKey::Clear()
{
    modifiers = 0;
    vk = 0;
}

std::string CHotKey::GetDisplayText() const
{
    std::string text;
    if (modifiers & MOD_CONTROL)
        text += "Ctrl + ";
    if (modifiers & MOD_ALT)
        text += "Alt + ";
    if (modifiers & MOD_SHIFT)
        text += "Shift + ";

    long request = static_cast<long>(MapVirtualKeyToScanCode(vk) & 0xFF) << 16;
    // The cursor and editing keys share their scan codes with the keypad; the extended flag asks
    // for the dedicated block's names (Page Up, End, Home, arrows, Insert, Delete).
    if ((vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E)
        request |= 1L << 24;
    text += GetKeyNameFromRequest(request, 63);
    return text;
}
