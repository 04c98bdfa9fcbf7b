// The keys of Windows virtual-key codes, as X keysyms. The settings file keeps the virtual-key
// codes the bindings have always had; the X11 hotkeys look the keysym up here and grab the keys
// that produce it. The table follows a US keyboard for the punctuation keys, as the key names do.
#pragma once

// The keysym of virtual-key code vk (letters as their lower-case keysym), or 0 when X has no
// key for it or vk is outside 1..255.
unsigned long VirtualKeyToKeysym(int vk);
