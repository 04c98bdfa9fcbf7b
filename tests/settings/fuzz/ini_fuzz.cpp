// Fuzz target for the INI reader: the input is a settings file. Every read the program makes is
// run on it through CIniFile, and a write of one key is checked to read back and to leave every
// other key as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

#include "settings/inidocument.h"
#include "settings/inifile.h"
#include "settings/inistore.h"
#include "settings/profiletext.h"

namespace {

struct Name {
    const char* section;
    const char* key;
};

// The program's own keys, plus names that differ only in case or blanks, or are not ASCII.
const Name kNames[] = {
    {"Params", "delay"},      {"Params", "BPP"},
    {"Params", "overlap"},    {"ShortCut", "STEP_VK"},
    {"ShortCut", "STEP_MOD"}, {"ShortCut", "CAPDIR_UP10_VK"},
    {"shortcut", "snap_vk"},  {" Params ", " bpp "},
    {"设置", "键"},           {"S", "k"},
};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

std::string g_path;

void Fail(const char* what)
{
    std::fprintf(stderr, "ini_fuzz: %s\n", what);
    std::abort();
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b)
{
    a = Trimmed(a);
    b = Trimmed(b);
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

void WriteInput(const std::uint8_t* data, std::size_t size)
{
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f)
        Fail("cannot write the input file");
    if (size && std::fwrite(data, 1, size, f) != size)
        Fail("short write of the input file");
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Memory-backed when the system offers it: every input is written and read back many times.
    std::string tmpl =
        ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/tilmak-ini-fuzz-XXXXXX" : "/tmp/tilmak-ini-fuzz-XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        Fail("cannot create the input file");
    ::close(fd);
    g_path = tmpl;
    std::atexit([] { ::unlink(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view content(reinterpret_cast<const char*>(data), size);

    // 1. Every name in memory; two of them (chosen by the input) through the wrapper, with all
    //    its reads, on the input written as a file.
    for (const Name& n : kNames) {
        std::string_view found;
        if (IniFindValue(content, n.section, n.key, found) &&
            found.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
            Fail("a value holds a line break or a NUL");
    }
    WriteInput(data, size);
    CIniFile ini;
    ini.SetPath(g_path.c_str());
    for (std::size_t pick : {size ? data[size - 1] % kNameCount : 0, size / 7 % kNameCount}) {
        const Name& n = kNames[pick];
        const int length = ini.ReadString(n.section, n.key, nullptr, 0, "dflt");
        char small[9];
        std::memset(small, 0, sizeof small);
        const int cut = ini.ReadString(n.section, n.key, small, 8, "dflt");
        if (cut != (length < 8 ? length : 8) || std::strlen(small) != static_cast<std::size_t>(cut))
            Fail("ReadString count rule broken");
        std::string_view found;
        const std::size_t expected = IniFindValue(content, n.section, n.key, found) ? found.size() : 4;
        if (static_cast<std::size_t>(length) != expected)
            Fail("the wrapper's length differs from the store's value");
        (void)ini.ReadInt(n.section, n.key, -7, size % 2 ? 16 : 10);
        (void)ini.ReadFloat(n.section, n.key, 0.5);
    }

    // 2. One write, in memory: the value reads back and nothing else changes.
    const Name& target = kNames[size ? data[0] % kNameCount : 0];
    std::string value;
    for (std::size_t i = size > 12 ? size - 12 : 0; i < size; ++i)
        if (data[i] != '\r' && data[i] != '\n' && data[i] != '\0')
            value += static_cast<char>(data[i]);
    std::string edited(content);
    if (!IniSetValue(edited, target.section, target.key, value))
        Fail("a storable value was refused");
    std::string_view back;
    if (!IniFindValue(edited, target.section, target.key, back) || back != Trimmed(value))
        Fail("the written value does not read back");
    for (const Name& n : kNames) {
        if (SameName(n.section, target.section) && SameName(n.key, target.key))
            continue;
        std::string_view before, after;
        const bool had = IniFindValue(content, n.section, n.key, before);
        const bool has = IniFindValue(edited, n.section, n.key, after);
        if (had != has || (had && before != after))
            Fail("a write changed another key");
    }
    if (Trimmed(value).size() == value.size() || value.empty()) {
        std::string again = edited;
        IniSetValue(again, target.section, target.key, value);
        if (again != edited)
            Fail("writing the same value twice changed the file");
    }

    // 3. Several writes at once, as a save makes them: the document read once gives the text the
    //    same writes one by one give, and answers every read as that text does.
    IniDocument document{std::string(content)};
    std::string oneByOne(content);
    for (std::size_t i = 0; i < size && i < 24; ++i) {
        const Name& n = kNames[data[i] % kNameCount];
        const std::string v = (i % 3 == 0 ? " " : "") + std::to_string(data[size - 1 - i]) + (i % 5 == 0 ? "\t" : "");
        if (document.Set(n.section, n.key, v) != IniSetValue(oneByOne, n.section, n.key, v))
            Fail("the document and the store disagree on a write");
    }
    if (document.Text() != oneByOne)
        Fail("the document's text differs from the writes one by one");
    for (const Name& n : kNames) {
        std::string_view a, b;
        const bool inDocument = document.Find(n.section, n.key, a);
        if (inDocument != IniFindValue(oneByOne, n.section, n.key, b) || (inDocument && a != b))
            Fail("the document reads a value otherwise than the text");
    }

    // 4. Numbers: an int written in any radix reads back as itself; floats never overflow.
    if (size >= 4) {
        int number;
        std::memcpy(&number, data + size - 4, sizeof number);
        for (int radix : {2, 8, 10, 16, 3}) {
            char text[65];
            if (!ProfileIntToText(number, radix, text, sizeof text))
                Fail("an int did not fit");
            if (ProfileTextToInt(text, radix) != number)
                Fail("an int did not read back");
        }
    }
    if (size >= 8) {
        double d;
        std::memcpy(&d, data, sizeof d);
        char text[65];
        const int decimals = size > 8 ? static_cast<int>(data[8]) - 128 : -1;
        if (ProfileFloatToText(d, decimals, text, sizeof text) && std::strlen(text) > 64)
            Fail("a float overflowed its buffer");
    }
    return 0;
}
