// System-wide hotkeys on a real X server, pressed with xdotool as a user would press them: they
// arrive with their binding's id whatever lock keys are on, combinations that another program
// holds are refused without a partial grab, released ones go back to the other programs, and a
// keyboard mapping change is followed.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include "platform/x11/vkkeysym.h"
#include "platform/x11/x11connection.h"
#include "platform/x11/x11errortrap.h"
#include "platform/x11/x11hotkeys.h"
#include "settings/keynames.h"
#include "x11testing.h"

using x11test::Client;
using x11test::WaitFor;
using x11test::Xdotool;

namespace {

constexpr int VK_RIGHT = 0x27, VK_LEFT = 0x25, VK_DELETE = 0x2E, VK_ADD = 0x6B, VK_F9 = 0x78;

// The service with a record of the ids it delivered; the test pumps its events as the event loop
// would.
struct HotKeys {
    std::unique_ptr<CX11HotKeyService> service;
    std::vector<int> ids;

    HotKeys()
    {
        X11Diagnosis diag;
        service = CX11HotKeyService::Create(&diag);
        EXPECT_TRUE(service) << GetX11ProblemText(diag);
        if (service)
            service->SetHandler([this](int id) { ids.push_back(id); });
    }
    void Pump() { service->ProcessPendingEvents(); }
    // Pumps until count ids have arrived; true when they did.
    bool WaitForIds(std::size_t count)
    {
        return WaitFor([&] {
            Pump();
            return ids.size() >= count;
        });
    }
};

// The modifier bit of a lock key in the server's modifier map now.
unsigned LockBit(Client& c, KeySym keysym)
{
    const KeyCode keycode = XKeysymToKeycode(c.d, keysym);
    XModifierKeymap* modmap = XGetModifierMapping(c.d);
    unsigned bit = 0;
    for (int i = 0; i < 8 * modmap->max_keypermod; ++i)
        if (modmap->modifiermap[i] == keycode)
            bit |= 1u << (i / modmap->max_keypermod);
    XFreeModifiermap(modmap);
    return bit;
}

unsigned LockedModifiers(Client& c)
{
    XkbStateRec state{};
    XkbGetState(c.d, XkbUseCoreKbd, &state);
    return state.locked_mods;
}

// Switches Num Lock and Caps Lock as wanted, with the real keys; both go off again at the end.
class Locks {
public:
    explicit Locks(Client& c) : m_c(c) {}
    ~Locks() { Set(false, false); }
    void Set(bool bNum, bool bCaps)
    {
        Switch("Num_Lock", LockBit(m_c, XK_Num_Lock), bNum);
        Switch("Caps_Lock", LockMask, bCaps);
    }

private:
    void Switch(const char* key, unsigned bit, bool bOn)
    {
        if (((LockedModifiers(m_c) & bit) != 0) == bOn)
            return;
        Xdotool({"key", key});
        EXPECT_TRUE(WaitFor([&] { return ((LockedModifiers(m_c) & bit) != 0) == bOn; })) << key;
    }
    Client& m_c;
};

// Whether a client can grab the combination on the root window now (no other client holds it).
bool CanGrab(Client& c, KeySym keysym, unsigned modifiers)
{
    CX11ErrorTrap trap(c.d);
    XGrabKey(c.d, XKeysymToKeycode(c.d, keysym), modifiers, c.Root(), False, GrabModeAsync, GrabModeAsync);
    const bool ok = trap.Sync();
    XUngrabKey(c.d, XKeysymToKeycode(c.d, keysym), modifiers, c.Root());
    XSync(c.d, False);
    return ok;
}

} // namespace

TEST(X11HotKeys, PressedCombinationsArriveWithTheirIdWhateverLocksAreOn)
{
    Client client;
    HotKeys hk;
    ASSERT_TRUE(hk.service);
    struct Binding {
        int id, modifiers, vk;
        const char* keys; // as xdotool presses it
    };
    const Binding bindings[] = {
        {1, 2, VK_RIGHT, "ctrl+Right"},
        {5, 6, VK_RIGHT, "ctrl+shift+Right"},
        {9, 0, VK_F9, "F9"},
        {12, 7, 'A', "ctrl+alt+shift+a"},
        {3, 1, '1', "alt+1"},
        {11, 0, VK_ADD, "KP_Add"},
        {7, 4, VK_DELETE, "shift+Delete"},
    };
    for (const Binding& b : bindings)
        ASSERT_NE(hk.service->RegisterHotKey(b.id, b.modifiers, b.vk), 0) << b.keys;
    // Combinations near the registered ones that must not arrive: a modifier missing, one too many,
    // another key, the keypad twin of Delete.
    const char* others[] = {"Right", "ctrl+alt+Right", "shift+F9", "super+F9", "ctrl+Left", "ctrl+alt+a", "KP_Delete"};

    Locks locks(client);
    for (auto [bNum, bCaps] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(testing::Message() << "Num Lock " << bNum << ", Caps Lock " << bCaps);
        locks.Set(bNum, bCaps);
        hk.ids.clear();
        std::vector<int> expected;
        for (std::size_t i = 0; i < std::size(bindings); ++i) {
            Xdotool({"key", others[i % std::size(others)]});
            Xdotool({"key", bindings[i].keys});
            expected.push_back(bindings[i].id);
        }
        // Events arrive in order: once the last binding is in, any wrong delivery would be too.
        EXPECT_TRUE(hk.WaitForIds(expected.size()));
        EXPECT_EQ(hk.ids, expected);
    }
}

TEST(X11HotKeys, ACombinationAnotherProgramHoldsIsRefusedWithNothingGrabbed)
{
    Client other, probe;
    HotKeys hk;
    ASSERT_TRUE(hk.service);
    // The other program holds Ctrl + Right only with Num Lock on: one of the combinations a
    // registration needs.
    const unsigned num = LockBit(other, XK_Num_Lock);
    XGrabKey(other.d, XKeysymToKeycode(other.d, XK_Right), ControlMask | num, other.Root(), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other.d, False);

    EXPECT_EQ(hk.service->RegisterHotKey(1, 2, VK_RIGHT), 0);
    // None of the combinations the registration asked for is left with us.
    for (unsigned mods : {0u, unsigned(LockMask), num | LockMask})
        EXPECT_TRUE(CanGrab(probe, XK_Right, ControlMask | mods)) << "modifiers " << mods;
    // Other bindings are not affected, and the refused id can be registered once the key is free.
    EXPECT_NE(hk.service->RegisterHotKey(9, 0, VK_F9), 0);
    XUngrabKey(other.d, XKeysymToKeycode(other.d, XK_Right), ControlMask | num, other.Root());
    XSync(other.d, False);
    EXPECT_NE(hk.service->RegisterHotKey(1, 2, VK_RIGHT), 0);
    Xdotool({"key", "ctrl+Right"});
    Xdotool({"key", "F9"});
    EXPECT_TRUE(hk.WaitForIds(2));
    EXPECT_EQ(hk.ids, (std::vector<int>{1, 9}));
}

TEST(X11HotKeys, UnregisteringReleasesTheKeyToOtherPrograms)
{
    Client other;
    HotKeys hk;
    ASSERT_TRUE(hk.service);
    ASSERT_NE(hk.service->RegisterHotKey(2, 2, VK_LEFT), 0);
    EXPECT_FALSE(CanGrab(other, XK_Left, ControlMask));

    hk.service->UnregisterHotKey(2);
    hk.service->UnregisterHotKey(2); // harmless a second time
    hk.service->UnregisterHotKey(4); // and for an id never registered
    // The other program can take the key now, and gets it when it is pressed.
    const KeyCode left = XKeysymToKeycode(other.d, XK_Left);
    const unsigned num = LockBit(other, XK_Num_Lock);
    for (unsigned mods : {0u, unsigned(LockMask), num, num | LockMask})
        XGrabKey(other.d, left, ControlMask | mods, other.Root(), False, GrabModeAsync, GrabModeAsync);
    CX11ErrorTrap trap(other.d);
    ASSERT_TRUE(trap.Sync());
    Xdotool({"key", "ctrl+Left"});
    bool bGot = WaitFor([&] {
        while (XPending(other.d)) {
            XEvent event;
            XNextEvent(other.d, &event);
            if (event.type == KeyPress && event.xkey.keycode == left)
                return true;
        }
        return false;
    });
    EXPECT_TRUE(bGot);
    hk.Pump();
    EXPECT_TRUE(hk.ids.empty());
}

TEST(X11HotKeys, DuplicatesAndKeysThatDoNotExistAreRefused)
{
    HotKeys hk;
    ASSERT_TRUE(hk.service);
    ASSERT_NE(hk.service->RegisterHotKey(1, 2, VK_RIGHT), 0);
    struct Case {
        const char* name;
        int id, modifiers, vk;
    };
    const Case cases[] = {
        {"the id again", 1, 0, VK_F9},
        {"the combination under another id", 3, 2, VK_RIGHT},
        {"no key", 4, 2, 0},
        {"a code no key has", 4, 0, 0xFF},
        {"a code beyond the range", 4, 0, 0x1FF},
        {"a modifier the settings never store", 4, 8, VK_F9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hk.service->RegisterHotKey(c.id, c.modifiers, c.vk), 0) << c.name;
    // The first binding still works and is the one that answers.
    Xdotool({"key", "ctrl+Right"});
    EXPECT_TRUE(hk.WaitForIds(1));
    EXPECT_EQ(hk.ids, std::vector<int>{1});
}

TEST(X11HotKeys, AKeyboardMappingChangeIsFollowed)
{
    // Num Lock moves to another modifier (as some keymaps have it): the grabs must follow, or the
    // hotkey dies the moment Num Lock is switched on.
    Client client, probe;
    HotKeys hk;
    ASSERT_TRUE(hk.service);
    ASSERT_NE(hk.service->RegisterHotKey(1, 2, VK_RIGHT), 0);
    ASSERT_EQ(LockBit(client, XK_Num_Lock), unsigned(Mod2Mask)) << "the test expects Xvfb's usual keymap";

    struct Restore {
        ~Restore() { x11test::Run({"xmodmap", "-e", "clear mod3", "-e", "clear mod2", "-e", "add mod2 = Num_Lock"}); }
    } restore;
    ASSERT_EQ(x11test::Run({"xmodmap", "-e", "clear mod2", "-e", "add mod3 = Num_Lock"}), 0);
    // The service sees the change when its events are pumped; then it holds the new combination.
    EXPECT_TRUE(WaitFor([&] {
        hk.Pump();
        return !CanGrab(probe, XK_Right, ControlMask | Mod3Mask);
    }));

    Locks locks(client);
    locks.Set(true, false);
    Xdotool({"key", "ctrl+Right"});
    EXPECT_TRUE(hk.WaitForIds(1));
    EXPECT_EQ(hk.ids, std::vector<int>{1});
}

TEST(X11HotKeys, EveryKeyWithANameCanBeRegistered)
{
    // Each virtual-key code that the key names know (the keys of a standard PC keyboard) has a
    // keysym that the server's keyboard produces, and can be grabbed with all three modifiers.
    Client client;
    HotKeys hk;
    ASSERT_TRUE(hk.service);
    std::vector<int> refused;
    for (int vk = 1; vk <= 0xFF; ++vk) {
        if (MapVirtualKeyToScanCode(vk) == 0)
            continue;
        // F13 to F24 are not on the server's standard keyboard (those keycodes are media keys).
        if (vk >= 0x7C && vk <= 0x87)
            continue;
        if (hk.service->RegisterHotKey(1, 7, vk) == 0)
            refused.push_back(vk);
        hk.service->UnregisterHotKey(1);
    }
    EXPECT_TRUE(refused.empty()) << testing::PrintToString(refused);
}
