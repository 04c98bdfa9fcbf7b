// The hotkey lines the size pages and the start page list, as true as the desktop lets them be:
// a key the program hears shows its combination (or the key the desktop chose for it), a key that
// cannot reach the program shows the command to bind to a key in the desktop's keyboard settings
// instead, so that no line offers a key whose press would go to the map program.
#pragma once

#include <span>
#include <vector>

#include <QString>

#include "platform/hotkeydelivery.h"
#include "settings/hotkey.h"

// A refused hotkey (another program holds it, or the key does not exist here) stays listed, marked;
// the pages say what the mark means and where the keys are changed.
inline constexpr char kRefusedHotKeyMark[] = "* ";

// Whether a press of the binding's key reaches the program: the desktop delivers it and the
// registration was not refused.
bool IsHotKeyUsable(const HotKeyReach& reach, const std::vector<HotKeyId>& refused, HotKeyId id);
// Whether any of ids can only reach the program through a command the user binds.
bool AnyHotKeyNeedsCommand(const HotKeyReach& reach, std::span<const HotKeyId> ids);

// The text of a hotkey line: the binding's combination, " : ", its description; after the mark when
// the binding is among the refused ones.
QString HotKeyLineText(const CHotKey& binding, const std::vector<HotKeyId>& refused = {});
// The same where keys may not reach the program: a key the desktop chose is shown as it said, and
// a key it does not deliver as the command to bind ("tilmak --hotkey NAME : description").
QString HotKeyLineText(const CHotKey& binding, const std::vector<HotKeyId>& refused, const HotKeyReach& reach);
