// CIniFile: typed access to one INI file. It remembers the file's path and offers reads with
// defaults (text, integer in a radix, floating-point number) and writes that turn numbers into
// text in a fixed form. Outside a batch every call goes to the file at once and nothing is cached,
// so two wrappers (or two programs) on the same file always see each other's writes; a batch reads
// the file once and writes it once for a whole set of calls.
#pragma once

#include <memory>
#include <string>

#include "settings/inidocument.h"

class CIniFile {
public:
    CIniFile() = default;
    virtual ~CIniFile() = default;
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    // Replaces the stored path with a copy of path; null leaves the wrapper without a path.
    void SetPath(const char* newPath);
    // The stored path, or null when none is set.
    const char* GetPath() const { return path.get(); }

    // Copies the value (or defaultText, or "" without one) into dest, at most count bytes: a
    // shorter value arrives with its terminator, of a longer one only the first count bytes,
    // without terminator (pass a zero-filled buffer one byte longer than count). Returns the
    // value's byte length, or count when it was cut; dest may be null to ask for the length.
    int ReadString(const char* section, const char* key, char* dest, int count,
                   const char* defaultText = nullptr) const;
    // The first 64 bytes of the value as an integer in radix 2, 8, 16 or (for any other radix)
    // 10; defaultValue when the value is missing or empty, 0 when it holds no number.
    int ReadInt(const char* section, const char* key, int defaultValue, int radix = 10) const;
    // The first 64 bytes of the value as a double; defaultValue when missing or empty, 0.0 when
    // it holds no number.
    double ReadFloat(const char* section, const char* key, double defaultValue) const;

    // Each returns non-zero on success and 0 when the file could not be written (or no path,
    // section or key was given), in which case the file is left as it was.
    int WriteString(const char* section, const char* key, const char* value);
    // radix 2: binary digits of the unsigned value; 8: "%o"; 16: "%X"; any other: "%d".
    int WriteInt(const char* section, const char* key, int value, int radix = 10);
    // "%f" (six decimals), or "%.<decimals>f" when decimals > 0. A number whose text would
    // exceed 64 characters is refused (0) rather than stored cut.
    int WriteFloat(const char* section, const char* key, double value, int decimals = -1);

    // A batch, for callers that read or write many keys together: from BeginBatch to EndBatch
    // every read answers from the file as BeginBatch read it (with the batch's own writes), and
    // every write changes only that copy. A write in a batch fails (0) when the file must not be
    // replaced (it could not be read whole, is no plain file or may not be written). EndBatch
    // stores the writes, if any, in one replacement of the file whose text is what the same
    // writes one at a time would have left. It returns 0 when that replacement failed (the file is
    // then as it was), non-zero otherwise. A second BeginBatch starts the batch anew, dropping
    // writes not yet stored.
    void BeginBatch();
    int EndBatch();

private:
    struct Batch {
        std::string path;
        IniDocument document;
        bool bReadable = false; // read whole, or missing: nothing in it can be lost by a replacement
        int nReplaceable = -1;  // whether the file may be replaced; -1 until the first write asks
    };

    // The whole value in a buffer of the size the growth rule ends at (512, 1024, ... bytes plus
    // a terminator); the file is not consulted when section or key is null.
    std::unique_ptr<char[]> ReadWholeValue(const char* section, const char* key, const char* defaultText) const;

    std::unique_ptr<char[]> path; // null until first set
    std::unique_ptr<Batch> m_pBatch;
};
