// Windows virtual-key codes of the keys the user presses. The settings file keeps bindings as
// virtual-key codes, and the X11 hotkeys turn a code back into the keysym whose keys they grab
// (platform/x11/vkkeysym.h). The shortcut editor must therefore turn a pressed key into the code
// that names the same key: this is that table run backwards, with what the same keys give in
// another state folded onto the code of their key, as a Windows key message reports them: the
// shifted characters of a US keyboard ("A", "!", ISO_Left_Tab), the keypad's keys without Num
// Lock (by their digits), the right-hand modifiers.
//
// Qt's key events on X11 carry the keysym (nativeVirtualKey). Events without one (synthesized
// ones, other platforms) are read from Qt's key code with a table of the same keys.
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

// The code of a keysym, or 0 for a keysym no key of ours produces. bShift: Shift is held; only
// then are shifted characters read as their US keys, and "<" is Shift + comma rather than the
// "<" key of a 102-key keyboard.
int KeysymToVirtualKey(unsigned long keysym, bool bShift = false);

// The code of a Qt key code, or 0. Keypad digits and operators are told from the main block's by
// Qt::KeypadModifier.
int QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// The code of the key of a key press or release: from its keysym when it has one, else from its
// Qt key code. 0 for a key without a code.
int KeyEventToVirtualKey(const QKeyEvent& event);
