#include "dialogs/qtkeyvk.h"

#include <utility>

#include <QKeyEvent>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace {

// Keysyms of the keys that are not letters, digits or function keys, with their codes.
// clang-format off
constexpr std::pair<unsigned long, int> kNamedKeysyms[] = {
    {XK_Break, 0x03},       {XK_BackSpace, 0x08},  {XK_Tab, 0x09},        {XK_KP_Begin, 0x0C},
    {XK_Return, 0x0D},      {XK_Shift_L, 0x10},    {XK_Control_L, 0x11},  {XK_Alt_L, 0x12},
    {XK_Pause, 0x13},       {XK_Caps_Lock, 0x14},  {XK_Escape, 0x1B},     {XK_space, 0x20},
    {XK_Prior, 0x21},       {XK_Next, 0x22},       {XK_End, 0x23},        {XK_Home, 0x24},
    {XK_Left, 0x25},        {XK_Up, 0x26},         {XK_Right, 0x27},      {XK_Down, 0x28},
    {XK_Select, 0x29},      {XK_Execute, 0x2B},    {XK_Print, 0x2C},      {XK_Insert, 0x2D},
    {XK_Delete, 0x2E},      {XK_Help, 0x2F},
    {XK_Super_L, 0x5B},     {XK_Super_R, 0x5C},    {XK_Menu, 0x5D},       {XF86XK_Sleep, 0x5F},
    {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B},     {XK_KP_Separator, 0x6C}, {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E},  {XK_KP_Divide, 0x6F},
    {XK_Num_Lock, 0x90},    {XK_Scroll_Lock, 0x91},
    // Browser and media keys.
    {XF86XK_Back, 0xA6},    {XF86XK_Forward, 0xA7}, {XF86XK_Refresh, 0xA8}, {XF86XK_Stop, 0xA9},
    {XF86XK_Search, 0xAA},  {XF86XK_Favorites, 0xAB}, {XF86XK_HomePage, 0xAC},
    {XF86XK_AudioMute, 0xAD}, {XF86XK_AudioLowerVolume, 0xAE}, {XF86XK_AudioRaiseVolume, 0xAF},
    {XF86XK_AudioNext, 0xB0}, {XF86XK_AudioPrev, 0xB1}, {XF86XK_AudioStop, 0xB2},
    {XF86XK_AudioPlay, 0xB3}, {XF86XK_Mail, 0xB4},  {XF86XK_AudioMedia, 0xB5},
    {XF86XK_MyComputer, 0xB6}, {XF86XK_Calculator, 0xB7},
    // Punctuation where a US keyboard has it, unshifted.
    {XK_semicolon, 0xBA},   {XK_equal, 0xBB},      {XK_comma, 0xBC},      {XK_minus, 0xBD},
    {XK_period, 0xBE},      {XK_slash, 0xBF},      {XK_grave, 0xC0},      {XK_bracketleft, 0xDB},
    {XK_backslash, 0xDC},   {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE}, {XK_less, 0xE2},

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
    // Alt + Print Screen.
    {XK_Sys_Req, 0x2C},
};

// What the keys of a US keyboard give with Shift. A key message names the key, not the character:
// Shift + 1 is the key of 1, Shift + Tab is Tab. Only read while Shift is held, so that a keyboard
// with these characters on unshifted keys (a French one has "&" on the key of 1) gets no code
// that would name another key.
constexpr std::pair<unsigned long, int> kShiftedKeysyms[] = {
    {XK_ISO_Left_Tab, 0x09},
    {XK_exclam, 0x31},      {XK_at, 0x32},         {XK_numbersign, 0x33}, {XK_dollar, 0x34},
    {XK_percent, 0x35},     {XK_asciicircum, 0x36}, {XK_ampersand, 0x37}, {XK_asterisk, 0x38},
    {XK_parenleft, 0x39},   {XK_parenright, 0x30},
    {XK_colon, 0xBA},       {XK_plus, 0xBB},       {XK_less, 0xBC},       {XK_underscore, 0xBD},
    {XK_greater, 0xBE},     {XK_question, 0xBF},   {XK_asciitilde, 0xC0}, {XK_braceleft, 0xDB},
    {XK_bar, 0xDC},         {XK_braceright, 0xDD}, {XK_quotedbl, 0xDE},
};

struct QtKeyCode {
    int qtKey;
    int vk;
};

// Qt's key codes of the same keys, for events that carry no keysym.
constexpr QtKeyCode kQtKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},       {Qt::Key_Clear, 0x0C},      {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},    {Qt::Key_Alt, 0x12},
    {Qt::Key_AltGr, 0x12},     {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14},   {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},   {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},         {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},      {Qt::Key_Select, 0x29},    {Qt::Key_Execute, 0x2B},    {Qt::Key_Print, 0x2C},
    {Qt::Key_SysReq, 0x2C},    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},     {Qt::Key_Help, 0x2F},
    {Qt::Key_Super_L, 0x5B},   {Qt::Key_Super_R, 0x5C},   {Qt::Key_Menu, 0x5D},       {Qt::Key_Sleep, 0x5F},
    {Qt::Key_NumLock, 0x90},   {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Back, 0xA6},      {Qt::Key_Forward, 0xA7},   {Qt::Key_Refresh, 0xA8},    {Qt::Key_Stop, 0xA9},
    {Qt::Key_Search, 0xAA},    {Qt::Key_Favorites, 0xAB}, {Qt::Key_HomePage, 0xAC},   {Qt::Key_VolumeMute, 0xAD},
    {Qt::Key_VolumeDown, 0xAE}, {Qt::Key_VolumeUp, 0xAF}, {Qt::Key_MediaNext, 0xB0},  {Qt::Key_MediaPrevious, 0xB1},
    {Qt::Key_MediaStop, 0xB2}, {Qt::Key_MediaPlay, 0xB3}, {Qt::Key_LaunchMail, 0xB4}, {Qt::Key_LaunchMedia, 0xB5},
    {Qt::Key_Launch0, 0xB6},   {Qt::Key_Calculator, 0xB7},
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Equal, 0xBB},     {Qt::Key_Comma, 0xBC},      {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},    {Qt::Key_Slash, 0xBF},     {Qt::Key_QuoteLeft, 0xC0},  {Qt::Key_BracketLeft, 0xDB},
    {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE}, {Qt::Key_Less, 0xE2},
};

// Qt's key codes of the shifted characters of a US keyboard, read only while Shift is held.
constexpr QtKeyCode kQtShiftedKeys[] = {
    {Qt::Key_Backtab, 0x09},
    {Qt::Key_Exclam, 0x31},     {Qt::Key_At, 0x32},          {Qt::Key_NumberSign, 0x33}, {Qt::Key_Dollar, 0x34},
    {Qt::Key_Percent, 0x35},    {Qt::Key_AsciiCircum, 0x36}, {Qt::Key_Ampersand, 0x37},  {Qt::Key_Asterisk, 0x38},
    {Qt::Key_ParenLeft, 0x39},  {Qt::Key_ParenRight, 0x30},
    {Qt::Key_Colon, 0xBA},      {Qt::Key_Plus, 0xBB},        {Qt::Key_Less, 0xBC},       {Qt::Key_Underscore, 0xBD},
    {Qt::Key_Greater, 0xBE},    {Qt::Key_Question, 0xBF},    {Qt::Key_AsciiTilde, 0xC0}, {Qt::Key_BraceLeft, 0xDB},
    {Qt::Key_Bar, 0xDC},        {Qt::Key_BraceRight, 0xDD},  {Qt::Key_QuoteDbl, 0xDE},
};

// Keys of the keypad whose Qt key code is that of a main-block key; without Num Lock, by their
// digits as above.
constexpr QtKeyCode kQtKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},   {Qt::Key_Minus, 0x6D},  {Qt::Key_Period, 0x6E},
    {Qt::Key_Comma, 0x6C},    {Qt::Key_Slash, 0x6F},  {Qt::Key_Insert, 0x60}, {Qt::Key_End, 0x61},
    {Qt::Key_Down, 0x62},     {Qt::Key_PageDown, 0x63}, {Qt::Key_Left, 0x64}, {Qt::Key_Right, 0x66},
    {Qt::Key_Home, 0x67},     {Qt::Key_Up, 0x68},     {Qt::Key_PageUp, 0x69}, {Qt::Key_Delete, 0x6E},
};
// clang-format on

} // namespace

int KeysymToVirtualKey(unsigned long keysym, bool bShift)
{
    if (keysym >= XK_a && keysym <= XK_z)
        return 0x41 + static_cast<int>(keysym - XK_a);
    if (keysym >= XK_A && keysym <= XK_Z) // Shift or Caps Lock
        return 0x41 + static_cast<int>(keysym - XK_A);
    if (keysym >= XK_0 && keysym <= XK_9)
        return 0x30 + static_cast<int>(keysym - XK_0);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return 0x60 + static_cast<int>(keysym - XK_KP_0);
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return 0x70 + static_cast<int>(keysym - XK_F1);
    // "<" is Shift + comma on a US keyboard and the unshifted key beside the left Shift on a
    // 102-key one: the shifted reading goes first.
    if (bShift)
        for (const auto& [sym, vk] : kShiftedKeysyms)
            if (sym == keysym)
                return vk;
    for (const auto& [sym, vk] : kNamedKeysyms)
        if (sym == keysym)
            return vk;
    return 0;
}

int QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 0x41 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 0x60 + (qtKey - Qt::Key_0);
        for (const QtKeyCode& k : kQtKeypadKeys)
            if (k.qtKey == qtKey)
                return k.vk;
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 0x30 + (qtKey - Qt::Key_0);
    if (modifiers.testFlag(Qt::ShiftModifier))
        for (const QtKeyCode& k : kQtShiftedKeys)
            if (k.qtKey == qtKey)
                return k.vk;
    for (const QtKeyCode& k : kQtKeys)
        if (k.qtKey == qtKey)
            return k.vk;
    return 0;
}

int KeyEventToVirtualKey(const QKeyEvent& event)
{
    // On X11 the keysym is what the key produced, and the event's modifiers are those held
    // before it went down: together they tell which key it was. A keysym we do not know means a
    // key we have no code for; Qt's key code for it would only guess.
    if (const quint32 keysym = event.nativeVirtualKey())
        return KeysymToVirtualKey(keysym, event.modifiers().testFlag(Qt::ShiftModifier));
    return QtKeyToVirtualKey(event.key(), event.modifiers());
}
