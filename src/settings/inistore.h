// The INI store under CIniFile: finds and replaces values in a private-profile file, a file of
// "[section]" lines each followed by "key=value" lines.
//
// How a file is read:
// - Lines end with CR LF, LF or a lone CR. A UTF-8 byte-order mark at the start is skipped.
// - A NUL byte ends the usable text of its line (the rest of the line is kept but not read).
// - Spaces and tabs around section names, keys and values are not part of them.
// - A line starting with ';' or '#' is a comment; a line starting with '[' names a section (up to
//   ']' or the end of the line); a line holding '=' is a key and its value (split at the first
//   '='); every other line, and every key before the first section, is ignored.
// - Section and key names match without regard to ASCII letter case. Where a section or key
//   occurs more than once, the first occurrence counts, for reading and writing alike.
//
// How a file is written: the key's line is replaced in place (its spelling, the text up to the
// value and the line end stay as they were), or a new line is put after the last key of the
// section, or a new section is added at the end. Every other byte of the file stays as it was.
// New lines use the line end the file already uses (LF for a new file). The new content goes to
// a temporary file in the same folder, which is then renamed over the old one, so a crash or a
// full disk leaves either the old file or the new one, whole, never a mixture or nothing. The
// replacement keeps the old file's permissions; a file reached through symbolic links is replaced
// where they lead (created there when the last link dangles), so the links stay links.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// --- Text level: the file's content in memory ---------------------------------------------------

// Finds the value of key in section; false when the section or the key is missing.
bool IniFindValue(std::string_view content, std::string_view section, std::string_view key, std::string_view& value);

// True when the three texts can be stored so that they read back as they were given: no line
// breaks or NUL bytes anywhere, a section without ']', a key without '=' that does not start
// with '[', ';' or '#', and non-empty names (after trimming).
bool IniCanStore(std::string_view section, std::string_view key, std::string_view value);

// Sets key in section to value in content (see the header comment); false, leaving content
// unchanged, when IniCanStore refuses the texts.
bool IniSetValue(std::string& content, std::string_view section, std::string_view key, std::string_view value);

// --- File level: the private-profile contract CIniFile relies on -------------------------------

// Copies the value of key in section of file, or defaultText ("" when null) when the file, the
// section or the key is missing, into buffer, cut to size - 1 bytes and NUL-terminated. Returns
// the number of bytes copied without the terminator (0 and nothing written when size is 0 or
// buffer is null). A null file, section or key reads as missing. A file that exists but cannot
// be read counts as missing too: reads have no way to report an error.
int IniReadProfileString(const char* section, const char* key, const char* defaultText, char* buffer, std::size_t size,
                         const char* file);

// The length in bytes of what IniReadProfileString would deliver with an unlimited buffer.
std::size_t IniProfileStringLength(const char* section, const char* key, const char* defaultText, const char* file);

// Stores value (null: empty) under key in section of file, creating the file, the section and
// the key as needed. Returns non-zero on success, 0 when the file cannot be read or written or
// when the texts cannot be stored (see IniCanStore); on failure the file is left as it was.
int IniWriteProfileString(const char* section, const char* key, const char* value, const char* file);

// --- Whole files: one read and one replacement for many values ----------------------------------

enum class IniFileState { Ok, Missing, Failed };

// Reads the whole file into content (left empty unless Ok). Failed: the file exists but could not
// be read whole, or is no plain file (a pipe or a device is never read, nor waited on).
IniFileState IniLoadFile(const char* file, std::string& content);

// Whether file (through symbolic links, the file they lead to) may be replaced: it does not exist
// yet, or it is a plain file this process may write. Check that it was read whole, too, before
// replacing it: what could not be read would be lost.
bool IniMayReplace(const char* file);

// Puts content in place of file (through symbolic links, of the file they lead to) in one atomic
// replacement, as described above. Returns non-zero on success, 0 leaving the file as it was.
int IniReplaceFile(const char* file, const std::string& content);
