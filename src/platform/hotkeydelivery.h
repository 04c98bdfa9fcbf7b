// How the system-wide hotkeys reach the program on this desktop, and the texts the options page
// shows for it: once for the page, and per key (what the user must do for that key, where the
// desktop lets no program grab keys).
#pragma once

#include <map>
#include <string>

enum class HotKeyDelivery {
    X11Grab,         // grabbed on the X server's root window
    SwayBinding,     // bound in sway over its IPC, heard as binding events
    KGlobalAccel,    // actions of the desktop's shortcut daemon (KDE Plasma), heard as its signals
    CommandLine,     // bound by the user in the desktop's settings to `tilmak --hotkey NAME`
    PortalShortcuts, // the desktop portal's global shortcuts: the desktop chose each key's trigger
};

// One sentence for the page, in the interface's language.
std::string HotKeyDeliverySummary(HotKeyDelivery delivery);
// The way the binding with id (1..12) is delivered, in the interface's language. trigger: how the
// desktop says the key is pressed, where it chose (the portal's global shortcuts); empty when it
// did not bind the key, which then needs the command line.
std::string HotKeyDeliveryText(HotKeyDelivery delivery, int id, const std::string& trigger = {});

// The command the user binds to a key in the desktop's own keyboard settings where the program
// cannot hear the key itself: `tilmak --hotkey NAME`.
std::string HotKeyCommand(int id);
// What the user is told where the desktop lets the program register no hotkeys: why (in the
// interface's language), then which commands to bind instead.
std::string HotKeysByCommandLineText(const std::string& why);

// HotKeyReach: how the hotkeys reach the program on this desktop, as the platform's backend found
// at start; what the options page and the pages that register keys tell the user from.
struct HotKeyReach {
    HotKeyDelivery delivery = HotKeyDelivery::X11Grab;
    // Where the desktop chose the keys (the portal's global shortcuts): how each binding's key is
    // pressed, by id; a binding without an entry was not bound by the desktop.
    std::map<int, std::string> triggers;

    // Whether a press of binding id's key can reach the program without the user binding a command
    // for it: where the program registers keys itself (a registration may still be refused, which
    // the registration says), or where the desktop bound this one. False where only the command
    // line reaches the program.
    bool IsDeliveredByDesktop(int id) const;
    // The triggering key the desktop chose for id; empty where it chose none.
    std::string GetTrigger(int id) const;
    // The page's sentence and a key's way, in the interface's language.
    std::string Summary() const { return HotKeyDeliverySummary(delivery); }
    std::string Describe(int id) const { return HotKeyDeliveryText(delivery, id, GetTrigger(id)); }
};
