#include "settings/inistore.h"

#include "settings/iniparse.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ini;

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

// A settings file reached through symbolic links is replaced where the last of them points, so
// the links stay links. That holds also when the link's target does not exist yet: the save
// creates the target rather than putting a plain file in place of the link. Empty when the links
// go round in a loop or cannot be read.
std::string ResolveTarget(const char* file)
{
    std::string path = file;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size())
            return {};
        link.resize(static_cast<std::size_t>(n));
        if (link.front() == '/') {
            path = link;
        } else {
            const std::size_t slash = path.rfind('/');
            path = slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
        }
    }
    return {};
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
    if (loc.sectionFound) {
        // The new line ends as the line it follows does: a lone CR put before that line's LF
        // would join the two into one line end.
        const std::size_t ownEnd = loc.lastLine.next - loc.lastLine.end;
        entry.append(key).append("=").append(value).append(ownEnd ? content.substr(loc.lastLine.end, ownEnd) : eol);
        std::size_t at = loc.lastLine.next;
        if (loc.lastLine.next == loc.lastLine.end) // the section's last line ends the file unterminated
            entry.insert(0, eol);
        content.insert(at, entry);
        return true;
    }
    entry.append(key).append("=").append(value).append(eol);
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

IniFileState IniLoadFile(const char* file, std::string& content)
{
    content.clear();
    if (!file || !*file)
        return IniFileState::Missing;
    switch (ReadWholeFile(file, content)) {
    case ReadResult::Ok:
        return IniFileState::Ok;
    case ReadResult::Missing:
        return IniFileState::Missing;
    case ReadResult::Failed:
        break;
    }
    return IniFileState::Failed;
}

bool IniMayReplace(const char* file)
{
    if (!file || !*file)
        return false;
    const std::string target = ResolveTarget(file);
    if (target.empty())
        return false;
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return errno == ENOENT; // a file that does not exist yet may be created
    // A read-only file stays untouched, as does anything that is not a plain file.
    return S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) == 0;
}

int IniReplaceFile(const char* file, const std::string& content)
{
    if (!file || !*file)
        return 0;
    const std::string target = ResolveTarget(file);
    if (target.empty())
        return 0;
    if (!IniMayReplace(target.c_str()))
        return 0;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    return ReplaceFile(target, content, exists ? &old : nullptr) ? 1 : 0;
}

int IniWriteProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (!file || !*file || !section || !key)
        return 0;
    if (!value)
        value = "";
    if (!IniCanStore(section, key, value))
        return 0;
    std::string content;
    // Writing over a file that could not be read whole would throw away what could not be read.
    if (IniLoadFile(file, content) == IniFileState::Failed || !IniMayReplace(file) ||
        !IniSetValue(content, section, key, value))
        return 0;
    return IniReplaceFile(file, content);
}
