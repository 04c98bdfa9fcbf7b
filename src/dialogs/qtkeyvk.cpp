#include "dialogs/qtkeyvk.h"

#include <QKeyEvent>

#include "platform/x11/vkkeysym.h"

namespace {

// clang-format off
struct QtKeyCode {
    int qtKey;
    int vk;
};

// Qt's own key codes of the keys that give no character, for events that carry no keysym. A
// character's Qt key code is its Latin-1 code, which is its keysym too: those read through the
// keysym table.
constexpr QtKeyCode kQtKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},       {Qt::Key_Clear, 0x0C},      {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},     {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},    {Qt::Key_Alt, 0x12},
    {Qt::Key_AltGr, 0x12},     {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14},   {Qt::Key_Escape, 0x1B},
    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},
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

int QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 0x60 + (qtKey - Qt::Key_0);
        for (const QtKeyCode& k : kQtKeypadKeys)
            if (k.qtKey == qtKey)
                return k.vk;
    }
    const bool bShift = modifiers.testFlag(Qt::ShiftModifier);
    if (qtKey > 0 && qtKey <= 0xFF)
        return KeysymToVirtualKey(static_cast<unsigned long>(qtKey), bShift);
    if (qtKey == Qt::Key_Backtab) // Shift + Tab
        return bShift ? VK_TAB : 0;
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
