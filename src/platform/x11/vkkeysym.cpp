#include "platform/x11/vkkeysym.h"

#include <array>
#include <utility>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace {

// The one table of codes and keysyms: the keys that are not letters, digits, keypad digits or
// function keys. Read forwards by the hotkeys, backwards by the shortcut editor.
// clang-format off
constexpr std::pair<int, unsigned long> kNamedKeys[] = {
    {0x03, XK_Break},       {0x08, XK_BackSpace},  {0x09, XK_Tab},        {0x0C, XK_KP_Begin},
    {0x0D, XK_Return},      {0x10, XK_Shift_L},    {0x11, XK_Control_L},  {0x12, XK_Alt_L},
    {0x13, XK_Pause},       {0x14, XK_Caps_Lock},  {0x1B, XK_Escape},     {0x20, XK_space},
    {0x21, XK_Prior},       {0x22, XK_Next},       {0x23, XK_End},        {0x24, XK_Home},
    {0x25, XK_Left},        {0x26, XK_Up},         {0x27, XK_Right},      {0x28, XK_Down},
    {0x29, XK_Select},      {0x2A, XK_Print},      {0x2B, XK_Execute},    {0x2C, XK_Print},
    {0x2D, XK_Insert},      {0x2E, XK_Delete},     {0x2F, XK_Help},
    {0x5B, XK_Super_L},     {0x5C, XK_Super_R},    {0x5D, XK_Menu},       {0x5F, XF86XK_Sleep},
    {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},     {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},  {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},    {0x91, XK_Scroll_Lock},
    {0xA0, XK_Shift_L},     {0xA1, XK_Shift_R},    {0xA2, XK_Control_L},  {0xA3, XK_Control_R},
    {0xA4, XK_Alt_L},       {0xA5, XK_Alt_R},
    // Browser and media keys.
    {0xA6, XF86XK_Back},    {0xA7, XF86XK_Forward}, {0xA8, XF86XK_Refresh}, {0xA9, XF86XK_Stop},
    {0xAA, XF86XK_Search},  {0xAB, XF86XK_Favorites}, {0xAC, XF86XK_HomePage},
    {0xAD, XF86XK_AudioMute}, {0xAE, XF86XK_AudioLowerVolume}, {0xAF, XF86XK_AudioRaiseVolume},
    {0xB0, XF86XK_AudioNext}, {0xB1, XF86XK_AudioPrev}, {0xB2, XF86XK_AudioStop},
    {0xB3, XF86XK_AudioPlay}, {0xB4, XF86XK_Mail},  {0xB5, XF86XK_AudioMedia},
    {0xB6, XF86XK_MyComputer}, {0xB7, XF86XK_Calculator},
    // Punctuation where a US keyboard has it.
    {0xBA, XK_semicolon},   {0xBB, XK_equal},      {0xBC, XK_comma},      {0xBD, XK_minus},
    {0xBE, XK_period},      {0xBF, XK_slash},      {0xC0, XK_grave},      {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},   {0xDD, XK_bracketright}, {0xDE, XK_apostrophe}, {0xE2, XK_less},
};
// clang-format on

constexpr std::array<unsigned long, 256> MakeTable()
{
    std::array<unsigned long, 256> t{};
    for (int d = 0; d <= 9; ++d)
        t[static_cast<std::size_t>(0x30 + d)] = XK_0 + static_cast<unsigned long>(d);
    for (int c = 0; c < 26; ++c)
        t[static_cast<std::size_t>(0x41 + c)] = XK_a + static_cast<unsigned long>(c);
    for (int d = 0; d <= 9; ++d)
        t[static_cast<std::size_t>(0x60 + d)] = XK_KP_0 + static_cast<unsigned long>(d);
    for (int f = 0; f < 24; ++f)
        t[static_cast<std::size_t>(0x70 + f)] = XK_F1 + static_cast<unsigned long>(f);
    for (const auto& [vk, keysym] : kNamedKeys)
        t[static_cast<std::size_t>(vk)] = keysym;
    return t;
}

constexpr std::array<unsigned long, 256> kKeysymOfVk = MakeTable();

// Keysyms the same keys give in another state, and the code a key message reports for the key.
// Everything else reads back through the table above.
// clang-format off
constexpr std::pair<unsigned long, int> kFoldedKeysyms[] = {
    // Print Screen is reported as VK_SNAPSHOT, never as VK_PRINT, which has the same keysym; with
    // Alt it gives Sys_Req.
    {XK_Print, 0x2C},       {XK_Sys_Req, 0x2C},
    // The keypad without Num Lock: its keys by their digits. The X11 hotkeys grab a code's keysym
    // on the keys that carry it, and the navigation block's keysyms are on the navigation block:
    // "Home" would be grabbed there, not on the key that was pressed. The keypad's Enter has no
    // code of its own and is Enter.
    {XK_KP_Insert, 0x60},   {XK_KP_End, 0x61},     {XK_KP_Down, 0x62},    {XK_KP_Next, 0x63},
    {XK_KP_Left, 0x64},     {XK_KP_Right, 0x66},   {XK_KP_Home, 0x67},    {XK_KP_Up, 0x68},
    {XK_KP_Prior, 0x69},    {XK_KP_Delete, 0x6E},  {XK_KP_Enter, 0x0D},
    // Either key of a pair is the plain modifier in a key message; Alt + Shift gives Meta on many
    // X keymaps, and AltGr is Alt.
    {XK_Shift_R, 0x10},     {XK_Control_R, 0x11},  {XK_Alt_R, 0x12},      {XK_Meta_L, 0x12},
    {XK_Meta_R, 0x12},      {XK_ISO_Level3_Shift, 0x12},
};
// clang-format on

// What the keys of a US keyboard give with Shift. A key message names the key, not the character:
// Shift + 1 is the key of 1, Shift + Tab is Tab. Only read while Shift is held, so that a keyboard
// with these characters on unshifted keys (a French one has "&" on the key of 1) gets no code
// that would name another key.
constexpr std::pair<unsigned long, int> kShiftedKeysyms[] = {
    {XK_ISO_Left_Tab, 0x09}, {XK_exclam, 0x31},     {XK_at, 0x32},          {XK_numbersign, 0x33},
    {XK_dollar, 0x34},       {XK_percent, 0x35},    {XK_asciicircum, 0x36}, {XK_ampersand, 0x37},
    {XK_asterisk, 0x38},     {XK_parenleft, 0x39},  {XK_parenright, 0x30},  {XK_colon, 0xBA},
    {XK_plus, 0xBB},         {XK_less, 0xBC},       {XK_underscore, 0xBD},  {XK_greater, 0xBE},
    {XK_question, 0xBF},     {XK_asciitilde, 0xC0}, {XK_braceleft, 0xDB},   {XK_bar, 0xDC},
    {XK_braceright, 0xDD},   {XK_quotedbl, 0xDE},
};
// clang-format on

} // namespace

unsigned long VirtualKeyToKeysym(int vk)
{
    if (vk <= 0 || vk > 0xFF)
        return 0;
    return kKeysymOfVk[static_cast<std::size_t>(vk)];
}

int KeysymToVirtualKey(unsigned long keysym, bool bShift)
{
    if (keysym >= XK_A && keysym <= XK_Z) // Shift or Caps Lock
        keysym += XK_a - XK_A;
    // "<" is Shift + comma on a US keyboard and the unshifted key beside the left Shift on a
    // 102-key one: the shifted reading goes first.
    if (bShift)
        for (const auto& [sym, vk] : kShiftedKeysyms)
            if (sym == keysym)
                return vk;
    for (const auto& [sym, vk] : kFoldedKeysyms)
        if (sym == keysym)
            return vk;
    if (keysym == 0)
        return 0;
    // A keysym on two codes is the lower one's: the plain modifier before its left-hand key.
    for (int vk = 1; vk <= 0xFF; ++vk)
        if (kKeysymOfVk[static_cast<std::size_t>(vk)] == keysym)
            return vk;
    return 0;
}
