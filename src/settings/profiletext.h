// The number <-> text rules of the settings file: how CIniFile turns a stored value into an int or
// a double and back. They are kept apart from the file handling so that every rule can be checked
// on its own, and so that the reader's fuzz target exercises exactly the code the program runs.
//
// All conversions use the "C" numeric conventions whatever locale the process has set: the file
// must read the same on every machine, and a user interface toolkit may switch the process to the
// user's locale (where the decimal separator can be a comma) long after the settings were loaded.
#pragma once

#include <cstddef>

// Unsigned-long conversion in 32 bits: leading white space is skipped; an optional sign, a minus
// negating in unsigned arithmetic (so "-5" gives -5); in radix 16 an optional 0x or 0X prefix;
// the conversion stops at the first character that is no digit of the radix; no digits give 0;
// a value that does not fit in 32 bits gives all bits set (-1). Radixes other than 2, 8 and 16
// convert in radix 10. The 32-bit result is returned as a signed int.
int ProfileTextToInt(const char* text, int radix);

// Standard floating-point conversion (white space, sign, digits, decimal point, exponent; also
// the special forms strtod takes); text that holds no number gives 0.0.
double ProfileTextToFloat(const char* text);

// Writes value as text into out (size bytes, terminator included) by radix: 2 unsigned binary
// without leading zeros, 8 unsigned octal, 16 unsigned upper-case hexadecimal, anything else
// signed decimal. Returns false only when out cannot hold the text.
bool ProfileIntToText(int value, int radix, char* out, std::size_t size);

// Writes value with six decimals, or with `decimals` decimals when that is greater than 0.
// Returns false, leaving out empty, when the text would not fit in size bytes: a cut number
// would be stored as a different value, so it is refused instead.
bool ProfileFloatToText(double value, int decimals, char* out, std::size_t size);
