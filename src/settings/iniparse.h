// The line grammar of a private-profile file, shared by the one-write store (inistore.cpp) and
// the read-once document (inidocument.cpp), so that both see the same sections and keys. The
// rules themselves are described in inistore.h.
#pragma once

#include <cstddef>
#include <string_view>

namespace ini {

struct Line {
    std::size_t begin = 0; // first byte of the line's text
    std::size_t end = 0;   // one past the text, before the line end
    std::size_t next = 0;  // first byte of the following line
};

enum class Kind { Blank, Comment, Section, Key, Other };

struct Parsed {
    Kind kind = Kind::Blank;
    std::string_view name;      // section or key name, trimmed
    std::string_view value;     // key value, trimmed
    std::size_t valueStart = 0; // where a new value goes: after '=' and the blanks that follow it
};

std::string_view Trim(std::string_view s);
bool EqualNoCase(std::string_view a, std::string_view b);
char Lower(char c);

// The line that starts at pos (pos < content.size()); a byte-order mark at 0 is skipped.
Line LineAt(std::string_view content, std::size_t pos);
Parsed ParseLine(std::string_view content, const Line& line);

// The line end the file uses already ("\n" when it has none), so that added lines match it.
std::string_view LineEnd(std::string_view content);
bool EndsWithLineBreak(std::string_view content);

} // namespace ini
