// Windows virtual-key codes of the keys the user presses, for the shortcut editor: a pressed key
// must become the code that names the same key in the settings file. Qt's key events on X11 carry
// the keysym (nativeVirtualKey), read back with the keysym table of the X11 hotkeys
// (platform/x11/vkkeysym.h), which folds what the same keys give in another state onto the code of
// their key, as a Windows key message reports them: the shifted characters of a US keyboard ("A",
// "!", ISO_Left_Tab), the keypad's keys without Num Lock (by their digits), the right-hand
// modifiers. Events without a keysym (synthesized ones, other platforms) are read from Qt's key
// code: a character's code is its keysym and goes through the same table; the other keys have a
// small table of Qt's codes.
#pragma once

#include <Qt>

class QKeyEvent;

// Virtual-key codes the shortcut editor treats specially.
enum : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
};

// The code of a Qt key code, or 0. Keypad digits and operators are told from the main block's by
// Qt::KeypadModifier.
int QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The code of the key of a key press or release: from its keysym when it has one, else from its
// Qt key code. 0 for a key without a code.
int KeyEventToVirtualKey(const QKeyEvent& event);
