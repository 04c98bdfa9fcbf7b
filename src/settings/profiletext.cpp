#include "settings/profiletext.h"

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

// A "C" locale object for the conversions; created once. When the system cannot create it
// (out of memory) the conversions fall back to the process locale, which is "C" unless a
// toolkit changed it.
locale_t ClassicLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the "C" locale for the lifetime of the object, for printf.
class ScopedClassicLocale {
public:
    ScopedClassicLocale()
    {
        if (locale_t loc = ClassicLocale())
            m_old = uselocale(loc);
    }
    ~ScopedClassicLocale()
    {
        if (m_old)
            uselocale(m_old);
    }
    ScopedClassicLocale(const ScopedClassicLocale&) = delete;
    ScopedClassicLocale& operator=(const ScopedClassicLocale&) = delete;

private:
    locale_t m_old = nullptr;
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

} // namespace

int ProfileTextToInt(const char* text, int radix)
{
    if (radix != 2 && radix != 8 && radix != 16)
        radix = 10;
    if (!text)
        return 0;

    // Done by hand rather than with strtoul: unsigned long has 64 bits here, and the stored
    // values follow the 32-bit rules (overflow gives all bits set, "-5" gives -5).
    const char* p = text;
    while (IsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    if (radix == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16)
        p += 2;

    std::uint64_t value = 0;
    bool overflow = false;
    for (; DigitValue(*p) < radix; ++p) {
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(DigitValue(*p));
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0xFFFFFFFFu; // keep scanning digits without growing further
        }
    }
    std::uint32_t result = static_cast<std::uint32_t>(value);
    if (overflow)
        result = 0xFFFFFFFFu;
    else if (negative)
        result = 0u - result;
    return static_cast<int>(result);
}

double ProfileTextToFloat(const char* text)
{
    if (!text)
        return 0.0;
    if (locale_t loc = ClassicLocale())
        return strtod_l(text, nullptr, loc);
    return std::strtod(text, nullptr);
}

bool ProfileIntToText(int value, int radix, char* out, std::size_t size)
{
    if (!out || size == 0)
        return false;
    out[0] = '\0';
    int n = 0;
    if (radix == 2) {
        // Least significant digit first, then reversed; 0 still gives one digit.
        char digits[65];
        std::uint32_t u = static_cast<std::uint32_t>(value);
        std::size_t len = 0;
        do {
            digits[len++] = static_cast<char>('0' + (u & 1u));
            u >>= 1;
        } while (u != 0 && len < 64);
        if (len + 1 > size)
            return false;
        for (std::size_t i = 0; i < len; ++i)
            out[i] = digits[len - 1 - i];
        out[len] = '\0';
        return true;
    }
    if (radix == 8)
        n = std::snprintf(out, size, "%o", static_cast<unsigned>(value));
    else if (radix == 16)
        n = std::snprintf(out, size, "%X", static_cast<unsigned>(value));
    else
        n = std::snprintf(out, size, "%d", value);
    if (n < 0 || static_cast<std::size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool ProfileFloatToText(double value, int decimals, char* out, std::size_t size)
{
    if (!out || size == 0)
        return false;
    out[0] = '\0';
    // Any text has at least "0." before its decimals, so more decimals than size - 3 can never
    // fit; refusing them here also spares the C library formatting up to 2^31 digits first.
    if (decimals > 0 && static_cast<std::size_t>(decimals) + 3 > size)
        return false;
    char format[16] = "%f";
    if (decimals > 0)
        std::snprintf(format, sizeof format, "%%.%df", decimals);

    ScopedClassicLocale classic;
    int n = std::snprintf(out, size, format, value);
    if (n < 0 || static_cast<std::size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}
