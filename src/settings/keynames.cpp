#include "settings/keynames.h"

#include <array>
#include <cstdint>

namespace {

// Virtual-key code -> scan code, for every key of a standard 101/102/104-key PC keyboard plus
// F13..F24. Keys of the dedicated blocks report the scan code they share with a keypad key or
// with their left-hand twin; the extended flag of the name request tells them apart.
constexpr std::array<std::uint8_t, 256> MakeScanTable()
{
    std::array<std::uint8_t, 256> t{};
    t[0x03] = 0x46; // Ctrl + Break reports this code; it shares the Scroll Lock position
    t[0x08] = 0x0E; // Backspace
    t[0x09] = 0x0F; // Tab
    t[0x0C] = 0x4C; // Clear (keypad 5 without Num Lock)
    t[0x0D] = 0x1C; // Enter
    t[0x10] = 0x2A; // Shift
    t[0x11] = 0x1D; // Ctrl
    t[0x12] = 0x38; // Alt
    t[0x13] = 0x45; // Pause
    t[0x14] = 0x3A; // Caps Lock
    t[0x1B] = 0x01; // Esc
    t[0x20] = 0x39; // Space
    t[0x21] = 0x49; // Page Up     (keypad 9)
    t[0x22] = 0x51; // Page Down   (keypad 3)
    t[0x23] = 0x4F; // End         (keypad 1)
    t[0x24] = 0x47; // Home        (keypad 7)
    t[0x25] = 0x4B; // Left        (keypad 4)
    t[0x26] = 0x48; // Up          (keypad 8)
    t[0x27] = 0x4D; // Right       (keypad 6)
    t[0x28] = 0x50; // Down        (keypad 2)
    t[0x2C] = 0x54; // Print Screen (its Sys Req position)
    t[0x2D] = 0x52; // Insert      (keypad 0)
    t[0x2E] = 0x53; // Delete      (keypad .)

    // Digits 0..9 on the main block: 1..9 are scan codes 2..10, 0 is 11.
    t[0x30] = 0x0B;
    for (int d = 1; d <= 9; ++d)
        t[static_cast<std::size_t>(0x30 + d)] = static_cast<std::uint8_t>(0x01 + d);

    // Letters by their place on a QWERTY keyboard.
    constexpr const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::uint8_t letterScan[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    };
    for (int i = 0; i < 26; ++i)
        t[static_cast<unsigned char>(letters[i])] = letterScan[i];

    t[0x5B] = 0x5B; // left Windows key
    t[0x5C] = 0x5C; // right Windows key
    t[0x5D] = 0x5D; // Application (menu) key

    // Keypad digits with Num Lock on, then its operators.
    constexpr std::uint8_t padScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (int d = 0; d < 10; ++d)
        t[static_cast<std::size_t>(0x60 + d)] = padScan[d];
    t[0x6A] = 0x37; // keypad *
    t[0x6B] = 0x4E; // keypad +
    t[0x6D] = 0x4A; // keypad -
    t[0x6E] = 0x53; // keypad . (Del without Num Lock)
    t[0x6F] = 0x35; // keypad /  (shares the main block's / position)

    // Function keys: F1..F10 are consecutive, F11 and F12 came later, F13..F24 beyond.
    for (int f = 0; f < 10; ++f)
        t[static_cast<std::size_t>(0x70 + f)] = static_cast<std::uint8_t>(0x3B + f);
    t[0x7A] = 0x57; // F11
    t[0x7B] = 0x58; // F12
    for (int f = 0; f < 11; ++f)
        t[static_cast<std::size_t>(0x7C + f)] = static_cast<std::uint8_t>(0x64 + f); // F13..F23
    t[0x87] = 0x76;                                                                  // F24

    t[0x90] = 0x45; // Num Lock (shares Pause's scan code)
    t[0x91] = 0x46; // Scroll Lock

    t[0xA0] = 0x2A; // left Shift
    t[0xA1] = 0x36; // right Shift
    t[0xA2] = 0x1D; // left Ctrl
    t[0xA3] = 0x1D; // right Ctrl
    t[0xA4] = 0x38; // left Alt
    t[0xA5] = 0x38; // right Alt

    // Punctuation of the US layout.
    t[0xBA] = 0x27; // ;
    t[0xBB] = 0x0D; // =
    t[0xBC] = 0x33; // ,
    t[0xBD] = 0x0C; // -
    t[0xBE] = 0x34; // .
    t[0xBF] = 0x35; // /
    t[0xC0] = 0x29; // `
    t[0xDB] = 0x1A; // [
    t[0xDC] = 0x2B; // backslash
    t[0xDD] = 0x1B; // ]
    t[0xDE] = 0x28; // '
    t[0xE2] = 0x56; // the extra key left of Z on 102-key keyboards
    return t;
}

constexpr std::array<std::uint8_t, 256> kScanOfVk = MakeScanTable();

struct ScanName {
    std::uint8_t scan;
    const char* name;
};

// Names of keys without the extended flag: the main block, the keypad, the function keys.
// clang-format off
constexpr ScanName kNames[] = {
    {0x01, "Esc"},   {0x02, "1"},         {0x03, "2"},         {0x04, "3"},
    {0x05, "4"},     {0x06, "5"},         {0x07, "6"},         {0x08, "7"},
    {0x09, "8"},     {0x0A, "9"},         {0x0B, "0"},         {0x0C, "-"},
    {0x0D, "="},     {0x0E, "Backspace"}, {0x0F, "Tab"},       {0x10, "Q"},
    {0x11, "W"},     {0x12, "E"},         {0x13, "R"},         {0x14, "T"},
    {0x15, "Y"},     {0x16, "U"},         {0x17, "I"},         {0x18, "O"},
    {0x19, "P"},     {0x1A, "["},         {0x1B, "]"},         {0x1C, "Enter"},
    {0x1D, "Ctrl"},  {0x1E, "A"},         {0x1F, "S"},         {0x20, "D"},
    {0x21, "F"},     {0x22, "G"},         {0x23, "H"},         {0x24, "J"},
    {0x25, "K"},     {0x26, "L"},         {0x27, ";"},         {0x28, "'"},
    {0x29, "`"},     {0x2A, "Shift"},     {0x2B, "\\"},        {0x2C, "Z"},
    {0x2D, "X"},     {0x2E, "C"},         {0x2F, "V"},         {0x30, "B"},
    {0x31, "N"},     {0x32, "M"},         {0x33, ","},         {0x34, "."},
    {0x35, "/"},     {0x36, "Right Shift"}, {0x37, "Num *"},   {0x38, "Alt"},
    {0x39, "Space"}, {0x3A, "Caps Lock"}, {0x3B, "F1"},        {0x3C, "F2"},
    {0x3D, "F3"},    {0x3E, "F4"},        {0x3F, "F5"},        {0x40, "F6"},
    {0x41, "F7"},    {0x42, "F8"},        {0x43, "F9"},        {0x44, "F10"},
    {0x45, "Pause"}, {0x46, "Scroll Lock"}, {0x47, "Num 7"},   {0x48, "Num 8"},
    {0x49, "Num 9"}, {0x4A, "Num -"},     {0x4B, "Num 4"},     {0x4C, "Num 5"},
    {0x4D, "Num 6"}, {0x4E, "Num +"},     {0x4F, "Num 1"},     {0x50, "Num 2"},
    {0x51, "Num 3"}, {0x52, "Num 0"},     {0x53, "Num Del"},   {0x54, "Sys Req"},
    {0x56, "\\"},    {0x57, "F11"},       {0x58, "F12"},       {0x64, "F13"},
    {0x65, "F14"},   {0x66, "F15"},       {0x67, "F16"},       {0x68, "F17"},
    {0x69, "F18"},   {0x6A, "F19"},       {0x6B, "F20"},       {0x6C, "F21"},
    {0x6D, "F22"},   {0x6E, "F23"},       {0x76, "F24"},
};

// Names of keys with the extended flag: the dedicated cursor and editing block, the right-hand
// modifiers and the keypad keys that have a twin elsewhere.
constexpr ScanName kExtendedNames[] = {
    {0x1C, "Num Enter"},    {0x1D, "Right Ctrl"},    {0x35, "Num /"},       {0x37, "Prnt Scrn"},
    {0x38, "Right Alt"},    {0x45, "Num Lock"},      {0x46, "Break"},       {0x47, "Home"},
    {0x48, "Up"},           {0x49, "Page Up"},       {0x4B, "Left"},        {0x4D, "Right"},
    {0x4F, "End"},          {0x50, "Down"},          {0x51, "Page Down"},   {0x52, "Insert"},
    {0x53, "Delete"},       {0x5B, "Left Windows"},  {0x5C, "Right Windows"}, {0x5D, "Application"},
};
// clang-format on

template <std::size_t N>
const char* Find(const ScanName (&table)[N], unsigned scan)
{
    for (const ScanName& entry : table)
        if (entry.scan == scan)
            return entry.name;
    return nullptr;
}

} // namespace

unsigned MapVirtualKeyToScanCode(int vk)
{
    if (vk < 0 || vk > 0xFF)
        return 0;
    return kScanOfVk[static_cast<std::size_t>(vk)];
}

std::string GetKeyNameFromRequest(long request, std::size_t maxChars)
{
    const unsigned scan = static_cast<unsigned>((request >> 16) & 0xFF);
    const bool extended = ((request >> 24) & 1) != 0;
    const char* name = scan == 0 ? nullptr : (extended ? Find(kExtendedNames, scan) : Find(kNames, scan));
    std::string text = name ? name : "";
    if (text.size() > maxChars)
        text.resize(maxChars);
    return text;
}
