// CIniFile: typed reads with their defaults and buffer rules, and the texts of typed writes.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "settings/inifile.h"
#include "testfiles.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.Path().empty());
        path = dir.File("test.ini");
        ini.SetPath(path.c_str());
    }
    // A file holding one section S with one key k of the given value.
    void StoreRaw(const std::string& value) { WriteFile(path, "[S]\nk=" + value + "\n"); }

    TempDir dir;
    std::string path;
    CIniFile ini;
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsNotCreated)
{
    char buf[16] = {};
    EXPECT_EQ(ini.ReadString("S", "k", buf, 15, "dflt"), 4);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(ini.ReadString("S", "k", buf, 15), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(ini.ReadInt("S", "k", 42), 42);
    EXPECT_EQ(ini.ReadFloat("S", "k", 2.5), 2.5);
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(dir.EntryCount(), 0u);

    // Present file, missing section or key: the defaults again.
    StoreRaw("7");
    EXPECT_EQ(ini.ReadInt("T", "k", 42), 42);
    EXPECT_EQ(ini.ReadInt("S", "j", 42), 42);
    EXPECT_EQ(ini.ReadInt("s", "K", 42), 7) << "names match without regard to case";
}

TEST_F(IniFileTest, NullNamesAndMissingPathNeverTouchAFile)
{
    StoreRaw("5");
    char buf[8] = {};
    EXPECT_EQ(ini.ReadInt(nullptr, "k", 9), 9);
    EXPECT_EQ(ini.ReadInt("S", nullptr, 9), 9);
    EXPECT_EQ(ini.ReadString(nullptr, "k", buf, 7, "d"), 1);
    EXPECT_STREQ(buf, "d");
    EXPECT_EQ(ini.WriteString(nullptr, "k", "1"), 0);
    EXPECT_EQ(ini.WriteInt("S", nullptr, 1), 0);
    EXPECT_EQ(ReadFile(path), "[S]\nk=5\n");

    CIniFile noPath;
    EXPECT_EQ(noPath.GetPath(), nullptr);
    EXPECT_EQ(noPath.ReadInt("S", "k", 3), 3);
    EXPECT_EQ(noPath.WriteInt("S", "k", 3), 0);

    ini.SetPath(nullptr);
    EXPECT_EQ(ini.GetPath(), nullptr);
    EXPECT_EQ(ini.ReadInt("S", "k", 3), 3);
    ini.SetPath(path.c_str()); // usable again after a null path
    EXPECT_EQ(ini.ReadInt("S", "k", 3), 5);
}

TEST_F(IniFileTest, ReadIntFollowsTheUnsignedConversionIn32Bits)
{
    struct Case {
        const char* text;
        int radix;
        int expected;
    };
    const Case cases[] = {
        {"ff", 16, 255},
        {"0x1F", 16, 31},
        {"0X1f", 16, 31},
        {"0x1F", 10, 0}, // the prefix only counts in radix 16
        {"12", 3, 12},   // unsupported radixes convert in radix 10
        {"19", 0, 19},   // radix 0 is no auto-detection here: "010" stays decimal
        {"010", 0, 10},
        {"777", 8, 511},
        {"1010", 2, 10},
        {"102", 2, 2}, // stops at the first non-digit of the radix
        {"-5", 10, -5},
        {"+7", 10, 7},
        {" \t 42", 10, 42},
        {"12abc", 10, 12},
        {"abc", 10, 0}, // present but no number: 0, not the default
        {"-", 10, 0},
        {"0x", 16, 0},
        {"4294967295", 10, -1},
        {"2147483648", 10, INT32_MIN},
        {"4294967296", 10, -1}, // overflow: all bits set
        {"99999999999999999999999", 10, -1},
        {"-4294967295", 10, 1},
        {"-4294967296", 10, -1},
        {"FFFFFFFF", 16, -1},
        {"11111111111111111111111111111111", 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        StoreRaw(c.text);
        EXPECT_EQ(ini.ReadInt("S", "k", 1234, c.radix), c.expected);
    }
}

TEST_F(IniFileTest, ReadFloatFollowsTheStandardConversion)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"1.5", 1.5},      {"  -2.5e1x", -25.0}, {".25", 0.25}, {"3", 3.0},
        {"1.000000", 1.0}, {"abc", 0.0},         {"1,5", 1.0},  {"+0.2", 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StoreRaw(c.text);
        EXPECT_EQ(ini.ReadFloat("S", "k", 99.0), c.expected);
    }
}

TEST_F(IniFileTest, EmptyValueGivesTheDefault)
{
    for (const char* raw : {"", "   ", "\t"}) {
        SCOPED_TRACE(std::string("value '") + raw + "'");
        StoreRaw(raw);
        EXPECT_EQ(ini.ReadInt("S", "k", 8), 8);
        EXPECT_EQ(ini.ReadFloat("S", "k", 0.75), 0.75);
    }
}

TEST_F(IniFileTest, NumericReadsLookAtTheFirst64BytesOnly)
{
    StoreRaw(std::string(63, '0') + "78");
    EXPECT_EQ(ini.ReadInt("S", "k", 0), 7);
    StoreRaw(std::string(64, '0') + "78");
    EXPECT_EQ(ini.ReadInt("S", "k", 5), 0);
    StoreRaw("0.5" + std::string(61, '0') + "1e5");
    EXPECT_EQ(ini.ReadFloat("S", "k", 0.0), 0.5);
}

TEST_F(IniFileTest, ValuesOfAnyLengthAreReadWhole)
{
    for (std::size_t len : {0u, 1u, 510u, 511u, 512u, 513u, 1023u, 1024u, 1025u, 5000u}) {
        SCOPED_TRACE(len);
        std::string value;
        for (std::size_t i = 0; i < len; ++i)
            value += static_cast<char>('a' + i % 26);
        StoreRaw(value);
        EXPECT_EQ(ini.ReadString("S", "k", nullptr, 0), static_cast<int>(len));
        std::vector<char> dest(len + 2, '#');
        EXPECT_EQ(ini.ReadString("S", "k", dest.data(), static_cast<int>(len + 1)), static_cast<int>(len));
        EXPECT_EQ(std::string(dest.data()), value);
    }
}

TEST_F(IniFileTest, ReadStringCopiesAtMostCountBytes)
{
    StoreRaw("abcdef");
    char dest[10];

    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(ini.ReadString("S", "k", dest, 4), 4);
    EXPECT_EQ(std::string(dest, 6), "abcd##") << "a cut value arrives without terminator";

    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(ini.ReadString("S", "k", dest, 6), 6);
    EXPECT_EQ(std::string(dest, 7), "abcdef#");

    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(ini.ReadString("S", "k", dest, 7), 6);
    EXPECT_EQ(std::string(dest, 8), std::string("abcdef\0#", 8));

    EXPECT_EQ(ini.ReadString("S", "k", nullptr, 4), 6);

    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(ini.ReadString("S", "k", dest, 0), 0);
    EXPECT_EQ(dest[0], '\0');
    EXPECT_EQ(dest[1], '#');

    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(ini.ReadString("S", "missing", dest, 3, "xyz123"), 3);
    EXPECT_EQ(std::string(dest, 4), "xyz#");
}

TEST_F(IniFileTest, WriteIntTextsByRadixAndReadBack)
{
    struct Case {
        int value;
        int radix;
        const char* text;
    };
    const Case cases[] = {
        {10, 2, "1010"},
        {0, 2, "0"},
        {-1, 2, "11111111111111111111111111111111"},
        {INT32_MIN, 2, "10000000000000000000000000000000"},
        {8, 8, "10"},
        {-1, 8, "37777777777"},
        {255, 16, "FF"},
        {-1, 16, "FFFFFFFF"},
        {-5, 10, "-5"},
        {INT32_MIN, 10, "-2147483648"},
        {7, 3, "7"},
        {-12, 0, "-12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " radix " + std::to_string(c.radix));
        ASSERT_EQ(ini.WriteInt("S", "k", c.value, c.radix), 1);
        EXPECT_EQ(ReadFile(path), std::string("[S]\nk=") + c.text + "\n");
        EXPECT_EQ(ini.ReadInt("S", "k", 12345, c.radix), c.value);
    }
}

TEST_F(IniFileTest, WriteFloatTexts)
{
    struct Case {
        double value;
        int decimals;
        std::string text;
    };
    const Case cases[] = {
        {1.0, -1, "1.000000"},
        {0.25, 2, "0.25"},
        {1.5, 0, "1.500000"}, // 0 decimals means the default six, like -1
        {2.0, 1, "2.0"},
        {-0.5, -1, "-0.500000"},
        {static_cast<double>(0.2f), -1, "0.200000"},
        {1.0, 60, "1." + std::string(60, '0')},
        {1e56, -1, "100000000000000009190283508143378238084034459715684532224.000000"}, // 64 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(ini.WriteFloat("S", "k", c.value, c.decimals), 1);
        EXPECT_EQ(ReadFile(path), "[S]\nk=" + c.text + "\n");
    }
}

TEST_F(IniFileTest, NumbersTooLongForTheirBufferAreRefusedNotCut)
{
    ASSERT_EQ(ini.WriteInt("S", "k", 3), 1);
    EXPECT_EQ(ini.WriteFloat("S", "k", 1e57, -1), 0);  // 58 digits + 7 = 65 characters
    EXPECT_EQ(ini.WriteFloat("S", "k", -1e56, -1), 0); // the sign makes 65 too
    EXPECT_EQ(ini.WriteFloat("S", "k", 1.0, 63), 0);
    EXPECT_EQ(ini.WriteFloat("S", "k", -1.0, 62), 0);
    EXPECT_EQ(ini.WriteFloat("S", "k", 1.0, INT32_MAX), 0);
    EXPECT_EQ(ReadFile(path), "[S]\nk=3\n");
}

TEST_F(IniFileTest, NullValueLeavesTheKeyEmpty)
{
    ASSERT_EQ(ini.WriteInt("S", "k", 5), 1);
    ASSERT_EQ(ini.WriteString("S", "k", nullptr), 1);
    EXPECT_EQ(ReadFile(path), "[S]\nk=\n");
    EXPECT_EQ(ini.ReadInt("S", "k", 77), 77);
    EXPECT_EQ(ini.ReadString("S", "k", nullptr, 0, "d"), 0) << "present but empty: no default";
}

TEST_F(IniFileTest, WritesFailWhereNoFileCanBeWritten)
{
    WriteFile(dir.File("plain"), "x");
    const std::string places[] = {
        dir.File("missing/test.ini"), // folder does not exist
        dir.Path(),                   // a folder, not a file
        dir.File("plain/test.ini"),   // "folder" is a file
    };
    for (const std::string& place : places) {
        SCOPED_TRACE(place);
        ini.SetPath(place.c_str());
        EXPECT_EQ(ini.WriteInt("S", "k", 1), 0);
        EXPECT_EQ(ini.WriteFloat("S", "k", 1.0), 0);
        EXPECT_EQ(ini.ReadInt("S", "k", 6), 6);
    }
    EXPECT_EQ(dir.EntryCount(), 1u);
    EXPECT_EQ(ReadFile(dir.File("plain")), "x");
}

// A user interface toolkit switches the process to the user's locale; in many of them the
// decimal separator is a comma. The file must stay readable and identical everywhere. When no
// such locale is installed, one is compiled into the test folder.
TEST_F(IniFileTest, NumbersIgnoreTheProcessLocale)
{
    const std::string old = std::setlocale(LC_ALL, nullptr);
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    if (!chosen) {
        const std::string made = dir.File("locales");
        const std::string cmd = "localedef -i de_DE -f UTF-8 " + made + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(("mkdir -p " + made).c_str()) == 0 && std::system(cmd.c_str()) == 0) {
            ::setenv("LOCPATH", made.c_str(), 1);
            if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
                chosen = "de_DE.UTF-8 (compiled)";
            ::unsetenv("LOCPATH");
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma available";
    const bool comma = std::string(std::localeconv()->decimal_point) == ",";
    const int written = ini.WriteFloat("S", "k", 1.5);
    const std::string text = ReadFile(path);
    const double read = ini.ReadFloat("S", "k", 0.0);
    StoreRaw("0.25");
    const double readOther = ini.ReadFloat("S", "k", 0.0);
    std::setlocale(LC_ALL, old.c_str());

    ASSERT_TRUE(comma) << chosen;
    EXPECT_EQ(written, 1);
    EXPECT_EQ(read, 1.5);
    EXPECT_EQ(text, "[S]\nk=1.500000\n");
    EXPECT_EQ(readOther, 0.25);
}

} // namespace
