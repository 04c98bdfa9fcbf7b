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

    std::string content;
    std::string_view value = defaultText ? defaultText : "";
    std::string_view found;
    if (m_pBatch) {
        if (m_pBatch->document.Find(section, key, found))
            value = found;
    } else if (path && IniLoadFile(path.get(), content) == IniFileState::Ok &&
               IniFindValue(content, section, key, found)) {
        value = found;
    }
    // The buffer starts at 512 bytes and grows by 512 until the value fits with room to spare.
    std::size_t size = kValueStep;
    while (value.size() + 1 >= size)
        size += kValueStep;
    auto buffer = std::make_unique<char[]>(size + 1);
    std::memcpy(buffer.get(), value.data(), value.size());
    buffer[value.size()] = '\0';
    return buffer;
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
    if (!m_pBatch)
        return IniWriteProfileString(section, key, value ? value : "", path.get());
    if (m_pBatch->nReplaceable < 0)
        m_pBatch->nReplaceable = m_pBatch->bReadable && IniMayReplace(m_pBatch->path.c_str()) ? 1 : 0;
    if (!m_pBatch->nReplaceable)
        return 0;
    return m_pBatch->document.Set(section, key, value ? value : "") ? 1 : 0;
}

void CIniFile::BeginBatch()
{
    m_pBatch = std::make_unique<Batch>();
    m_pBatch->path = path ? path.get() : "";
    std::string content;
    const IniFileState state = IniLoadFile(path.get(), content);
    m_pBatch->bReadable = !m_pBatch->path.empty() && state != IniFileState::Failed;
    m_pBatch->document = IniDocument(std::move(content));
}

int CIniFile::EndBatch()
{
    std::unique_ptr<Batch> batch = std::move(m_pBatch);
    if (!batch || !batch->document.IsChanged())
        return 1;
    return IniReplaceFile(batch->path.c_str(), batch->document.Text());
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
