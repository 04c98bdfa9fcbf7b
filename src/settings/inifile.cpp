#include "settings/inifile.h"

#include <cstring>

#include "settings/inistore.h"
#include "settings/profiletext.h"

namespace {

constexpr std::size_t kValueStep = 512;
constexpr int kNumberChars = 64; // numeric reads and writes use 64 characters plus a terminator

std::unique_ptr<char[]> CopyText(const char* text)
{
    std::size_t n = text ? std::strlen(text) : 0;
    auto copy = std::make_unique<char[]>(n + 1);
    if (n)
        std::memcpy(copy.get(), text, n);
    copy[n] = '\0';
    return copy;
}

} // namespace

void CIniFile::SetPath(const char* newPath)
{
    path = newPath ? CopyText(newPath) : nullptr;
}

std::unique_ptr<char[]> CIniFile::ReadWholeValue(const char* section, const char* key, const char* defaultText) const
{
    if (!section || !key)
        return CopyText(defaultText);

    const char* def = defaultText ? defaultText : "";
    // The buffer starts at 512 bytes and grows by 512 until the value fits with room to spare
    // (a read that fills the buffer may have been cut). Rather than re-reading the file once per
    // step, the store says how long the value is and the buffer jumps to the step that fits.
    std::size_t size = kValueStep;
    for (;;) {
        auto buffer = std::make_unique<char[]>(size + 1);
        int got = IniReadProfileString(section, key, def, buffer.get(), size, path.get());
        if (static_cast<std::size_t>(got) + 1 < size)
            return buffer;
        std::size_t need = IniProfileStringLength(section, key, def, path.get());
        do
            size += kValueStep;
        while (need + 1 >= size);
    }
}

int CIniFile::ReadString(const char* section, const char* key, char* dest, int count, const char* defaultText) const
{
    if (dest)
        dest[0] = '\0';
    std::unique_ptr<char[]> value = ReadWholeValue(section, key, defaultText);
    std::size_t length = std::strlen(value.get());
    int result = length > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(length);
    if (dest && count > 0) {
        // A shorter value is copied with its terminator; of a value of count bytes or more
        // only count bytes arrive, without one. Nothing past the copied bytes is touched.
        if (result >= count) {
            std::memcpy(dest, value.get(), static_cast<std::size_t>(count));
            result = count;
        } else {
            std::memcpy(dest, value.get(), length + 1);
        }
    } else if (dest) {
        result = 0; // nothing fits in a destination of no bytes
    }
    return result;
}

int CIniFile::ReadInt(const char* section, const char* key, int defaultValue, int radix) const
{
    char text[kNumberChars + 1] = {};
    ReadString(section, key, text, kNumberChars);
    if (text[0] == '\0')
        return defaultValue;
    return ProfileTextToInt(text, radix);
}

double CIniFile::ReadFloat(const char* section, const char* key, double defaultValue) const
{
    char text[kNumberChars + 1] = {};
    ReadString(section, key, text, kNumberChars);
    if (text[0] == '\0')
        return defaultValue;
    return ProfileTextToFloat(text);
}

int CIniFile::WriteString(const char* section, const char* key, const char* value)
{
    if (!section || !key)
        return 0;
    return IniWriteProfileString(section, key, value ? value : "", path.get());
}

int CIniFile::WriteInt(const char* section, const char* key, int value, int radix)
{
    char text[kNumberChars + 1] = {};
    if (!ProfileIntToText(value, radix, text, sizeof text))
        return 0;
    return WriteString(section, key, text);
}

int CIniFile::WriteFloat(const char* section, const char* key, double value, int decimals)
{
    char text[kNumberChars + 1] = {};
    if (!ProfileFloatToText(value, decimals, text, sizeof text))
        return 0;
    return WriteString(section, key, text);
}
