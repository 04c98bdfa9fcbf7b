// How the system-wide hotkeys reach the program on this desktop, and the texts the options page
// shows for it: once for the page, and per key (what the user must do for that key, where the
// desktop lets no program grab keys).
#pragma once

#include <string>

enum class HotKeyDelivery {
    X11Grab,      // grabbed on the X server's root window
    SwayBinding,  // bound in sway over its IPC, heard as binding events
    KGlobalAccel, // actions of the desktop's shortcut daemon (KDE Plasma), heard as its signals
    CommandLine,  // bound by the user in the desktop's settings to `tilmak --hotkey NAME`
};

// One sentence for the page, in the interface's language.
std::string HotKeyDeliverySummary(HotKeyDelivery delivery);
// The way the binding with id (1..12) is delivered, in the interface's language.
std::string HotKeyDeliveryText(HotKeyDelivery delivery, int id);
