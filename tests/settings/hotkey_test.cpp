// CHotKey: copying, clearing, and the display text with its key names.
#include <gtest/gtest.h>

#include <string>

#include "settings/hotkey.h"
#include "settings/keynames.h"

namespace {

std::string Display(int modifiers, int vk)
{
    return CHotKey(1, modifiers, vk, "").GetDisplayText();
}

TEST(HotKeyDisplay, NamesCombinationsAsAnEnglishLayoutDoes)
{
    struct Case {
        int modifiers;
        int vk;
        const char* text;
    };
    const Case cases[] = {
        {6, 39, "Ctrl + Shift + Right"},
        {0, 120, "F9"},
        {7, 65, "Ctrl + Alt + Shift + A"},
        {4, 0x2E, "Shift + Delete"},
        {3, 0x26, "Ctrl + Alt + Up"},
        {5, 0x25, "Alt + Shift + Left"},
        {2, 0x28, "Ctrl + Down"},
        {0, 0x21, "Page Up"},
        {0, 0x22, "Page Down"},
        {0, 0x23, "End"},
        {0, 0x24, "Home"},
        {0, 0x2D, "Insert"},
        {0, 0x6E, "Num Del"},
        {0, 0x60, "Num 0"},
        {0, 0x65, "Num 5"},
        {0, 0x0C, "Num 5"}, // Clear: keypad 5 without Num Lock
        {0, 0x6A, "Num *"},
        {0, 0x6B, "Num +"},
        {0, 0x6D, "Num -"},
        {0, 0x6F, "/"}, // shares the main block's scan code; only the ten keys above get the flag
        {0, 0x0D, "Enter"},
        {0, 0x1B, "Esc"},
        {0, 0x08, "Backspace"},
        {0, 0x09, "Tab"},
        {0, 0x20, "Space"},
        {0, 0x14, "Caps Lock"},
        {0, 0x91, "Scroll Lock"},
        {0, 0x13, "Pause"},
        {0, 0x2C, "Sys Req"},
        {0, 0x7A, "F11"},
        {0, 0x7B, "F12"},
        {0, 0x7C, "F13"},
        {0, 0x87, "F24"},
        {0, 0xBA, ";"},
        {0, 0xBB, "="},
        {0, 0xBC, ","},
        {0, 0xBD, "-"},
        {0, 0xBE, "."},
        {0, 0xBF, "/"},
        {0, 0xC0, "`"},
        {0, 0xDB, "["},
        {0, 0xDC, "\\"},
        {0, 0xDD, "]"},
        {0, 0xDE, "'"},
        {0, 0xE2, "\\"},
        {0, 0x10, "Shift"},
        {0, 0xA1, "Right Shift"},
        {0, 0x11, "Ctrl"},
        {0, 0x12, "Alt"},
        {0, 0, ""},        // a cleared binding shows nothing
        {2, 0, "Ctrl + "}, // modifiers without a key show alone
        {6, 0, "Ctrl + Shift + "},
        {1, 0xFF, "Alt + "}, // no key with that code
        {0, 0x5B, ""},       // a key without a name of its own in this lookup
        {0, 0x127, ""},      // out of range codes from a hand-edited file
        {0, -1, ""},
        {8, 65, "A"}, // bits other than 1, 2, 4 show nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("modifiers " + std::to_string(c.modifiers) + " vk " + std::to_string(c.vk));
        EXPECT_EQ(Display(c.modifiers, c.vk), c.text);
    }
}

TEST(HotKeyDisplay, LettersDigitsAndFunctionKeys)
{
    for (char ch = 'A'; ch <= 'Z'; ++ch)
        EXPECT_EQ(Display(0, ch), std::string(1, ch));
    for (char ch = '0'; ch <= '9'; ++ch)
        EXPECT_EQ(Display(0, ch), std::string(1, ch));
    for (int f = 1; f <= 24; ++f)
        EXPECT_EQ(Display(0, 0x70 + f - 1), "F" + std::to_string(f));
    for (int d = 0; d <= 9; ++d)
        EXPECT_EQ(Display(0, 0x60 + d), "Num " + std::to_string(d));
}

// The editing and cursor keys share their scan codes with the keypad; the extended flag makes
// the difference. Each pair: the dedicated key, then the keypad key on the same scan code.
TEST(HotKeyDisplay, DedicatedBlockAndKeypadAreTold)
{
    struct Pair {
        int vk;
        const char* name;
        int padVk;
        const char* padName;
    };
    const Pair pairs[] = {
        {0x21, "Page Up", 0x69, "Num 9"},  {0x22, "Page Down", 0x63, "Num 3"}, {0x23, "End", 0x61, "Num 1"},
        {0x24, "Home", 0x67, "Num 7"},     {0x25, "Left", 0x64, "Num 4"},      {0x26, "Up", 0x68, "Num 8"},
        {0x27, "Right", 0x66, "Num 6"},    {0x28, "Down", 0x62, "Num 2"},      {0x2D, "Insert", 0x60, "Num 0"},
        {0x2E, "Delete", 0x6E, "Num Del"},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(MapVirtualKeyToScanCode(p.vk), MapVirtualKeyToScanCode(p.padVk));
        EXPECT_EQ(Display(0, p.vk), p.name);
        EXPECT_EQ(Display(0, p.padVk), p.padName);
    }
}

TEST(KeyNames, RequestsAndLimits)
{
    EXPECT_EQ(GetKeyNameFromRequest(0x53L << 16), "Num Del");
    EXPECT_EQ(GetKeyNameFromRequest((0x53L << 16) | (1L << 24)), "Delete");
    EXPECT_EQ(GetKeyNameFromRequest((0x1DL << 16) | (1L << 24)), "Right Ctrl");
    EXPECT_EQ(GetKeyNameFromRequest((0x45L << 16) | (1L << 24)), "Num Lock");
    EXPECT_EQ(GetKeyNameFromRequest(0), "");
    EXPECT_EQ(GetKeyNameFromRequest(0x7FL << 16), "");
    EXPECT_EQ(GetKeyNameFromRequest(0x36L << 16, 5), "Right");
}

TEST(HotKey, CopyAndClear)
{
    CHotKey fresh;
    EXPECT_EQ(fresh.description, "");
    EXPECT_EQ(fresh.GetDisplayText(), "");

    CHotKey original(11, 2, 0x7A, "截屏+拖曳");
    CHotKey copy;
    copy = original;
    EXPECT_EQ(copy.id, 11);
    EXPECT_EQ(copy.modifiers, 2);
    EXPECT_EQ(copy.vk, 0x7A);
    EXPECT_EQ(copy.description, "截屏+拖曳");

    copy.Clear();
    EXPECT_EQ(copy.id, 11);
    EXPECT_EQ(copy.modifiers, 0);
    EXPECT_EQ(copy.vk, 0);
    EXPECT_EQ(copy.description, "截屏+拖曳");
    EXPECT_EQ(copy.GetDisplayText(), "");
    EXPECT_EQ(original.GetDisplayText(), "Ctrl + F11") << "the copy is independent";
}

} // namespace
