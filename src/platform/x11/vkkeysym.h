// The keys of Windows virtual-key codes, as X keysyms, both ways. The settings file keeps the
// virtual-key codes the bindings have always had; the X11 hotkeys look the keysym up here and grab
// the keys that produce it, and the shortcut editor turns the keysym of a pressed key back into the
// code that names the same key. The table follows a US keyboard for the punctuation keys, as the
// key names do.
#pragma once

// The keysym of virtual-key code vk (letters as their lower-case keysym), or 0 when X has no
// key for it or vk is outside 1..255.
unsigned long VirtualKeyToKeysym(int vk);

// The code of a keysym, or 0 for a keysym no key of ours produces. bShift: Shift is held; only
// then are shifted characters read as their US keys, and "<" is Shift + comma rather than the
// "<" key of a 102-key keyboard.
int KeysymToVirtualKey(unsigned long keysym, bool bShift = false);
