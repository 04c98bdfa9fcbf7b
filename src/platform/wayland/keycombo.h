// Key combinations written as the Wayland desktops' own bindings write them, from the modifiers
// (1 Alt, 2 Ctrl, 4 Shift) and Windows virtual-key code of our bindings. The key is named by its
// keysym ("Right", "F9", "a"); both are empty when the key has no name on this system.
#pragma once

#include <string>

// As sway's bindsym takes it: "Ctrl+Shift+Right", "F9".
std::string SwayKeyCombo(int modifiers, int vk);
// As the desktops' shortcut triggers (the portal's preferred trigger) take it: "CTRL+SHIFT+Right".
std::string ShortcutsTrigger(int modifiers, int vk);
