// The shortcut editor's table from pressed keys to virtual-key codes against the X11 hotkeys'
// table from codes to keysyms: a key the editor stores must be the key the hotkeys grab.
#include <gtest/gtest.h>

#include <string>

#include <QKeyEvent>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include "dialogs/qtkeyvk.h"
#include "platform/x11/vkkeysym.h"

namespace {

// Codes whose keysym a key message never reports under that code: either key of a modifier pair
// arrives as the plain modifier, and Print Screen as VK_SNAPSHOT rather than VK_PRINT.
struct Folded {
    int vk;
    int reported;
};
constexpr Folded kFolded[] = {
    {0xA0, 0x10}, {0xA1, 0x10}, {0xA2, 0x11}, {0xA3, 0x11}, {0xA4, 0x12}, {0xA5, 0x12}, {0x2A, 0x2C},
};

int ReportedAs(int vk)
{
    for (const Folded& f : kFolded)
        if (f.vk == vk)
            return f.reported;
    return vk;
}

} // namespace

// Every code the hotkeys can grab comes back from its keysym, unshifted and shifted alike.
TEST(KeyTable, EveryGrabbableCodeComesBackFromItsKeysym)
{
    int nCodes = 0;
    for (int vk = 1; vk <= 0xFF; ++vk) {
        const unsigned long keysym = VirtualKeyToKeysym(vk);
        if (!keysym)
            continue;
        ++nCodes;
        SCOPED_TRACE("vk " + std::to_string(vk));
        EXPECT_EQ(KeysymToVirtualKey(keysym, false), ReportedAs(vk));
        // Holding Shift changes the keysym a key gives, not what the same keysym names; only "<"
        // is read as the US keyboard's Shift + comma then.
        if (keysym != XK_less) {
            EXPECT_EQ(KeysymToVirtualKey(keysym, true), ReportedAs(vk));
        }
    }
    EXPECT_GT(nCodes, 140);
}

// Whatever the editor gives a code, the hotkeys can grab; and the keysym they grab for it is the
// one pressed, or the one on the same key of a US keyboard.
TEST(KeyTable, EveryCodeTheEditorStoresCanBeGrabbed)
{
    // Keysyms on a level other than the grabbed one, with the keysym the key gives unshifted.
    const std::pair<unsigned long, unsigned long> kSameKey[] = {
        {XK_ISO_Left_Tab, XK_Tab},
        {XK_exclam, XK_1},
        {XK_at, XK_2},
        {XK_numbersign, XK_3},
        {XK_dollar, XK_4},
        {XK_percent, XK_5},
        {XK_asciicircum, XK_6},
        {XK_ampersand, XK_7},
        {XK_asterisk, XK_8},
        {XK_parenleft, XK_9},
        {XK_parenright, XK_0},
        {XK_colon, XK_semicolon},
        {XK_plus, XK_equal},
        {XK_less, XK_comma},
        {XK_underscore, XK_minus},
        {XK_greater, XK_period},
        {XK_question, XK_slash},
        {XK_asciitilde, XK_grave},
        {XK_braceleft, XK_bracketleft},
        {XK_bar, XK_backslash},
        {XK_braceright, XK_bracketright},
        {XK_quotedbl, XK_apostrophe},
        {XK_KP_Home, XK_KP_7},
        {XK_KP_Up, XK_KP_8},
        {XK_KP_Prior, XK_KP_9},
        {XK_KP_Left, XK_KP_4},
        {XK_KP_Right, XK_KP_6},
        {XK_KP_End, XK_KP_1},
        {XK_KP_Down, XK_KP_2},
        {XK_KP_Next, XK_KP_3},
        {XK_KP_Insert, XK_KP_0},
        {XK_KP_Delete, XK_KP_Decimal},
        {XK_KP_Enter, XK_Return},
        {XK_Shift_R, XK_Shift_L},
        {XK_Control_R, XK_Control_L},
        {XK_Alt_R, XK_Alt_L},
        {XK_Meta_L, XK_Alt_L},
        {XK_Meta_R, XK_Alt_L},
        {XK_ISO_Level3_Shift, XK_Alt_L},
        {XK_Sys_Req, XK_Print},
    };
    auto sameKey = [&](unsigned long pressed, unsigned long grabbed) {
        if (pressed == grabbed)
            return true;
        if (pressed >= XK_A && pressed <= XK_Z)
            return grabbed == pressed - XK_A + XK_a;
        for (const auto& [a, b] : kSameKey)
            if (a == pressed && b == grabbed)
                return true;
        return false;
    };
    int nKeysyms = 0;
    const std::pair<unsigned long, unsigned long> ranges[] = {{0x20, 0xFFFF}, {0x1008FF00, 0x1008FFFF}};
    for (const auto& [first, last] : ranges) {
        for (unsigned long keysym = first; keysym <= last; ++keysym) {
            for (bool bShift : {false, true}) {
                const int vk = KeysymToVirtualKey(keysym, bShift);
                if (!vk)
                    continue;
                ++nKeysyms;
                SCOPED_TRACE("keysym " + std::to_string(keysym) + (bShift ? " with Shift" : ""));
                EXPECT_GE(vk, 1);
                EXPECT_LE(vk, 0xFE);
                EXPECT_TRUE(sameKey(keysym, VirtualKeyToKeysym(vk))) << "grabbed " << VirtualKeyToKeysym(vk);
            }
        }
    }
    EXPECT_GT(nKeysyms, 300);
}

// Without Shift, characters that a US keyboard types with Shift name no key: on other layouts they
// lie on unshifted keys whose code would name a different key.
TEST(KeyTable, ShiftedCharactersNeedShift)
{
    for (unsigned long keysym : {XK_exclam, XK_ampersand, XK_parenleft, XK_colon, XK_question, XK_bar, XK_ISO_Left_Tab})
        EXPECT_EQ(KeysymToVirtualKey(keysym, false), 0) << keysym;
    EXPECT_EQ(KeysymToVirtualKey(XK_less, false), 0xE2);
    EXPECT_EQ(KeysymToVirtualKey(XK_less, true), 0xBC);
    EXPECT_EQ(KeysymToVirtualKey(XK_Cyrillic_ef, false), 0);
    EXPECT_EQ(KeysymToVirtualKey(XK_dead_grave, false), 0);
}

// Events without a keysym are read from Qt's key code.
TEST(KeyTable, QtKeyCodes)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int vk;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0x41},
        {Qt::Key_Z, Qt::ShiftModifier, 0x5A},
        {Qt::Key_0, Qt::NoModifier, 0x30},
        {Qt::Key_7, Qt::KeypadModifier, 0x67},
        {Qt::Key_F1, Qt::NoModifier, 0x70},
        {Qt::Key_F24, Qt::NoModifier, 0x87},
        {Qt::Key_Right, Qt::ControlModifier, 0x27},
        {Qt::Key_Delete, Qt::NoModifier, 0x2E},
        {Qt::Key_Escape, Qt::NoModifier, 0x1B},
        {Qt::Key_Tab, Qt::NoModifier, 0x09},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0x09},
        {Qt::Key_Return, Qt::NoModifier, 0x0D},
        {Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        {Qt::Key_Backspace, Qt::NoModifier, 0x08},
        {Qt::Key_Control, Qt::NoModifier, 0x11},
        {Qt::Key_Shift, Qt::ControlModifier, 0x10},
        {Qt::Key_Alt, Qt::NoModifier, 0x12},
        {Qt::Key_AltGr, Qt::NoModifier, 0x12},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0x31},
        {Qt::Key_Exclam, Qt::NoModifier, 0},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A},
        {Qt::Key_Asterisk, Qt::ShiftModifier, 0x38},
        {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
        {Qt::Key_Minus, Qt::NoModifier, 0xBD},
        {Qt::Key_Less, Qt::ShiftModifier, 0xBC},
        {Qt::Key_Less, Qt::NoModifier, 0xE2},
        {Qt::Key_Print, Qt::NoModifier, 0x2C},
        {Qt::Key_unknown, Qt::NoModifier, 0},
        {Qt::Key_Home, Qt::NoModifier, 0x24},
        {Qt::Key_Home, Qt::KeypadModifier, 0x67},
        {Qt::Key_Delete, Qt::KeypadModifier, 0x6E},
        {Qt::Key_Adiaeresis, Qt::NoModifier, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtKeyToVirtualKey(c.qtKey, c.modifiers), c.vk) << c.qtKey << " " << c.modifiers.toInt();

    // An event's keysym decides over its key code; the key code is only for events without one.
    const QKeyEvent native(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 10, XK_exclam, 1, QStringLiteral("!"));
    EXPECT_EQ(KeyEventToVirtualKey(native), 0x31);
    const QKeyEvent unknown(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 41, XK_Cyrillic_ef, 0, QString());
    EXPECT_EQ(KeyEventToVirtualKey(unknown), 0);
    const QKeyEvent synthesized(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    EXPECT_EQ(KeyEventToVirtualKey(synthesized), 0x7B);
}
