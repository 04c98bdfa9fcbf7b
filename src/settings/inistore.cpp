#include "settings/inistore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- Parsing -----------------------------------------------------------------------------------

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

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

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

// Reads the line that starts at pos (pos < content.size()).
Line LineAt(std::string_view content, std::size_t pos)
{
    Line line;
    line.begin = pos;
    if (pos == 0 && content.substr(0, kBom.size()) == kBom)
        line.begin = kBom.size();
    std::size_t i = line.begin;
    while (i < content.size() && content[i] != '\n' && content[i] != '\r')
        ++i;
    line.end = i;
    if (i < content.size()) {
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            i += 2;
        else
            i += 1;
    }
    line.next = i;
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

// Where section and key are in content: only the first section of that name counts.
struct Location {
    bool sectionFound = false;
    Line lastLine; // the section's header or, once it has one, its last key line
    bool keyFound = false;
    Line keyLine;
    Parsed key;
};

Location Locate(std::string_view content, std::string_view section, std::string_view key)
{
    Location loc;
    section = Trim(section);
    key = Trim(key);
    bool inside = false;
    for (std::size_t pos = 0; pos < content.size();) {
        Line line = LineAt(content, pos);
        Parsed p = ParseLine(content, line);
        if (p.kind == Kind::Section) {
            if (inside)
                break; // the first matching section has ended
            if (EqualNoCase(p.name, section)) {
                inside = true;
                loc.sectionFound = true;
                loc.lastLine = line;
            }
        } else if (inside && p.kind == Kind::Key) {
            loc.lastLine = line;
            if (EqualNoCase(p.name, key)) {
                loc.keyFound = true;
                loc.keyLine = line;
                loc.key = p;
                break;
            }
        }
        pos = line.next;
    }
    return loc;
}

// The line end the file uses already, so that added lines match it.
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

// ---- Files -------------------------------------------------------------------------------------

enum class ReadResult { Ok, Missing, Failed };

ReadResult ReadWholeFile(const char* path, std::string& out)
{
    out.clear();
    // Non-blocking, so that a pipe put where the file should be cannot hang the program; only a
    // plain file is read at all (a device could deliver bytes for ever).
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadResult::Failed;
    }
    char chunk[16384];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        out.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

// A settings file reached through a symbolic link is replaced where it really lives, so that
// the link stays a link.
std::string ResolveTarget(const char* file)
{
    struct stat st {};
    if (::lstat(file, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(file, nullptr)) {
            std::string resolved = real;
            std::free(real);
            return resolved;
        }
    }
    return file;
}

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolderOf(const std::string& target)
{
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // the rename is durable only once its folder is
        ::close(fd);
    }
}

// Writes content to a new file beside target and renames it over target.
bool ReplaceFile(const std::string& target, const std::string& content, const struct stat* old)
{
    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = true;
    if (old) {
        // The replacement keeps the old file's permissions and, where allowed, its owner.
        ok = ::fchmod(fd, old->st_mode & 07777) == 0;
        if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
            // Only a privileged process can give a file away; an ordinary user owns both anyway.
        }
    }
    ok = ok && WriteAll(fd, content) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolderOf(target);
    return true;
}

bool HasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

bool IniFindValue(std::string_view content, std::string_view section, std::string_view key, std::string_view& value)
{
    Location loc = Locate(content, section, key);
    if (!loc.keyFound)
        return false;
    value = loc.key.value;
    return true;
}

bool IniCanStore(std::string_view section, std::string_view key, std::string_view value)
{
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
        return false;
    std::string_view s = Trim(section);
    std::string_view k = Trim(key);
    if (s.empty() || s.find(']') != std::string_view::npos)
        return false;
    if (k.empty() || k.find('=') != std::string_view::npos)
        return false;
    return k.front() != '[' && k.front() != ';' && k.front() != '#';
}

bool IniSetValue(std::string& content, std::string_view section, std::string_view key, std::string_view value)
{
    if (!IniCanStore(section, key, value))
        return false;
    Location loc = Locate(content, section, key);
    if (loc.keyFound) {
        std::size_t start = loc.key.valueStart;
        content.replace(start, loc.keyLine.end - start, value);
        return true;
    }

    const std::string eol(LineEnd(content));
    std::string entry;
    entry.append(key).append("=").append(value).append(eol);
    if (loc.sectionFound) {
        std::size_t at = loc.lastLine.next;
        if (loc.lastLine.next == loc.lastLine.end) // the section's last line ends the file unterminated
            entry.insert(0, eol);
        content.insert(at, entry);
        return true;
    }
    if (!content.empty() && !EndsWithLineBreak(content))
        content.append(eol);
    content.append("[").append(section).append("]").append(eol).append(entry);
    return true;
}

int IniReadProfileString(const char* section, const char* key, const char* defaultText, char* buffer, std::size_t size,
                         const char* file)
{
    if (!buffer || size == 0)
        return 0;
    std::string content;
    std::string_view value = defaultText ? defaultText : "";
    std::string_view found;
    if (file && section && key && ReadWholeFile(file, content) == ReadResult::Ok &&
        IniFindValue(content, section, key, found))
        value = found;
    std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
    if (n > static_cast<std::size_t>(INT_MAX))
        n = static_cast<std::size_t>(INT_MAX);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

std::size_t IniProfileStringLength(const char* section, const char* key, const char* defaultText, const char* file)
{
    std::string content;
    std::string_view found;
    if (file && section && key && ReadWholeFile(file, content) == ReadResult::Ok &&
        IniFindValue(content, section, key, found))
        return found.size();
    return defaultText ? std::strlen(defaultText) : 0;
}

int IniWriteProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (!file || !*file || !section || !key)
        return 0;
    if (!value)
        value = "";
    if (!IniCanStore(section, key, value))
        return 0;

    const std::string target = ResolveTarget(file);
    std::string content;
    ReadResult read = ReadWholeFile(target.c_str(), content);
    if (read == ReadResult::Failed)
        return 0; // writing now would throw away the part of the file we could not read

    struct stat old {};
    const bool exists = read == ReadResult::Ok && ::stat(target.c_str(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0))
        return 0; // a read-only file stays untouched, as does anything that is not a plain file

    if (!IniSetValue(content, section, key, value))
        return 0;
    return ReplaceFile(target, content, exists ? &old : nullptr) ? 1 : 0;
}
