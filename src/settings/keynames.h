// Names of keys as an English (US) keyboard layout gives them, reached in two steps the way the
// bindings' display text asks for them: a Windows virtual-key code is first turned into the
// keyboard scan code of its key, then the scan code (with the extended-key flag that tells the
// dedicated cursor block from the keypad, which share scan codes) is turned into a name.
//
// The settings file stores Windows virtual-key codes, so these tables are the program's own
// description of the keys, independent of the window system it runs on.
#pragma once

#include <string>

// The scan code of the key that produces virtual-key code vk on a standard PC keyboard with a
// US layout, or 0 when no such key exists (or vk is outside 0..255).
unsigned MapVirtualKeyToScanCode(int vk);

// The name of a key given a key-name request: bits 16..23 hold the scan code and bit 24 the
// extended-key flag (the key sits in the dedicated block rather than on the keypad, or is the
// right-hand one of a pair). Unknown keys give an empty name. At most maxChars characters.
std::string GetKeyNameFromRequest(long request, std::size_t maxChars = 63);
