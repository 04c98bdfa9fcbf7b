// CHotKey: one hotkey binding, tying a command id (1 to 12) to a key combination and a fixed
// description. The application holds twelve of them; the shortcut editor works on copies.
#pragma once

#include <string>
#include <utility>

#include "platform/hotkeyids.h"

// Modifier flags, combined by addition; the values the settings file stores.
enum HotKeyModifier : int {
    MOD_ALT = 1,
    MOD_CONTROL = 2,
    MOD_SHIFT = 4,
};

class CHotKey {
public:
    CHotKey() = default;
    CHotKey(int nId, int nModifiers, int nVk, std::string text)
        : id(nId), modifiers(nModifiers), vk(nVk), description(std::move(text))
    {}
    virtual ~CHotKey() = default;
    CHotKey(const CHotKey&) = default;
    CHotKey& operator=(const CHotKey&) = default; // all four fields

    // Removes the key combination; the id and the description stay.
    void Clear();

    // The combination as the user sees it: "Ctrl + ", "Alt + ", "Shift + " (always in this
    // order) for the modifiers held, then the key's name ("Ctrl + Shift + Right", "F9"). A key
    // without a name shows only the modifiers; a cleared binding shows nothing.
    std::string GetDisplayText() const;

    int id = 0;              // command id, also the id the combination is registered under
    int modifiers = 0;       // MOD_ALT | MOD_CONTROL | MOD_SHIFT
    int vk = 0;              // Windows virtual-key code; 0 = no key
    std::string description; // UTF-8
};
