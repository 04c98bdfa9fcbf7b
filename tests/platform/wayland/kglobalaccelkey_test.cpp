// The shortcut daemon keeps keys in the toolkit's codes: each combination of the settings
// (modifiers and a Windows virtual-key code) must become the code the toolkit gives the same
// combination by name, or the daemon would grab another key than the one the user chose.
#include <gtest/gtest.h>

#include <QKeySequence>

#include "platform/kwin/kglobalaccelhotkeys.h"

TEST(KGlobalAccelKey, CombinationsBecomeTheToolkitsCodeOfTheSameKeys)
{
    struct Case {
        int modifiers, vk;
        const char* name; // as the toolkit names it
    };
    const Case cases[] = {
        {0, 0x78, "F9"},          {0, 0x87, "F24"},
        {2, 0x27, "Ctrl+Right"},  {6, 0x26, "Ctrl+Shift+Up"},
        {5, 0x53, "Alt+Shift+S"}, {7, 0x30, "Ctrl+Alt+Shift+0"},
        {0, 0x21, "PgUp"},        {0, 0x22, "PgDown"},
        {0, 0x2C, "Print"},       {1, 0x2E, "Alt+Del"},
        {0, 0x20, "Space"},       {0, 0x0D, "Return"},
        {0, 0x65, "Num+5"},       {0, 0x6B, "Num++"},
        {0, 0xBA, ";"},           {0, 0xC0, "`"},
        {2, 0xDB, "Ctrl+["},      {0, 0xDE, "'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KGlobalAccelKey(c.modifiers, c.vk),
                  QKeySequence::fromString(QString::fromLatin1(c.name))[0].toCombined())
            << c.name;
    // Keys the toolkit has no code for are refused, not bound to something else.
    for (int vk : {0, 0x01, 0x07, 0x5B, 0xFF, 300})
        EXPECT_EQ(KGlobalAccelKey(0, vk), 0) << vk;
}
