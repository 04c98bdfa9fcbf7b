#include "settings/iniparse.h"

namespace ini {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

Line LineAt(std::string_view content, std::size_t pos)
{
    Line line;
    line.begin = pos;
    if (pos == 0 && content.substr(0, kBom.size()) == kBom)
        line.begin = kBom.size();
    const std::size_t stop = content.find_first_of("\r\n", line.begin);
    const std::size_t i = stop == std::string_view::npos ? content.size() : stop;
    line.end = i;
    line.next = i;
    if (i < content.size())
        line.next = (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ? i + 2 : i + 1;
    return line;
}

Parsed ParseLine(std::string_view content, const Line& line)
{
    Parsed p;
    std::string_view text = content.substr(line.begin, line.end - line.begin);
    // A NUL ends what can be read of a line: names and values are C strings to every caller.
    std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);

    std::size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    if (first == text.size())
        return p;
    if (text[first] == ';' || text[first] == '#') {
        p.kind = Kind::Comment;
        return p;
    }
    if (text[first] == '[') {
        std::string_view rest = text.substr(first + 1);
        std::size_t close = rest.find(']');
        p.kind = Kind::Section;
        p.name = Trim(rest.substr(0, close));
        return p;
    }
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        p.kind = Kind::Other;
        return p;
    }
    p.name = Trim(text.substr(0, eq));
    if (p.name.empty()) {
        p.kind = Kind::Other;
        return p;
    }
    p.kind = Kind::Key;
    p.value = Trim(text.substr(eq + 1));
    std::size_t start = eq + 1;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    p.valueStart = line.begin + start;
    return p;
}

std::string_view LineEnd(std::string_view content)
{
    std::size_t i = content.find_first_of("\r\n");
    if (i == std::string_view::npos)
        return "\n";
    if (content[i] == '\r')
        return (i + 1 < content.size() && content[i + 1] == '\n') ? "\r\n" : "\r";
    return "\n";
}

bool EndsWithLineBreak(std::string_view content)
{
    return !content.empty() && (content.back() == '\n' || content.back() == '\r');
}

} // namespace ini
