// The INI store: how a write edits an existing file, how odd files are read, and that a failed
// write leaves the file as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "filesizelimit.h"
#include "settings/inifile.h"
#include "settings/inistore.h"
#include "testfiles.h"

namespace {

using namespace std::string_literals;

class IniStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.Path().empty());
        path = dir.File("test.ini");
        ini.SetPath(path.c_str());
    }
    TempDir dir;
    std::string path;
    CIniFile ini;
};

TEST_F(IniStoreTest, WriteChangesOnlyWhatItMust)
{
    struct Case {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        std::string after;
    };
    const Case cases[] = {
        {"replace in place, keeping comments, blank lines, unknown keys, case, spacing, CR LF",
         "\xEF\xBB\xBF; tilmak\r\n\r\n[params]\r\n  Delay = "
         "1.0\r\nunknown=x\r\nBPP=8\r\n\r\n[ShortCut]\r\nSTEP_VK=122\r\n",
         "Params", "delay",
         "\xEF\xBB\xBF; tilmak\r\n\r\n[params]\r\n  Delay = "
         "NEW\r\nunknown=x\r\nBPP=8\r\n\r\n[ShortCut]\r\nSTEP_VK=122\r\n"},
        {"new key goes after the section's last key, before the blank line",
         "[Params]\nBPP=8\n; about keys\n\n[ShortCut]\nX=1\n", "Params", "delay",
         "[Params]\nBPP=8\ndelay=NEW\n; about keys\n\n[ShortCut]\nX=1\n"},
        {"new key in a section that has none yet", "[A]\n[B]\nz=1\n", "A", "k", "[A]\nk=NEW\n[B]\nz=1\n"},
        {"new key after an unterminated last line", "[A]\nx=1", "A", "y", "[A]\nx=1\ny=NEW\n"},
        {"new section after an unterminated last line", "[A]\nx=1", "B", "y", "[A]\nx=1\n[B]\ny=NEW\n"},
        {"new section in a CR LF file uses CR LF", "[A]\r\nx=1\r\n", "B", "y", "[A]\r\nx=1\r\n[B]\r\ny=NEW\r\n"},
        {"empty file", "", "S", "k", "[S]\nk=NEW\n"},
        {"only the first of two same-named sections counts", "[A]\nx=1\n[a]\nx=2\ny=3\n", "A", "y",
         "[A]\nx=1\ny=NEW\n[a]\nx=2\ny=3\n"},
        {"only the first of two same keys is replaced", "[A]\nk=1\nk=2\n", "A", "K", "[A]\nk=NEW\nk=2\n"},
        {"garbage after a NUL in the old value goes with the value", "[A]\nk=ab\0cd\nz=1\n"s, "A", "k",
         "[A]\nk=NEW\nz=1\n"},
        {"a key before any section belongs to none", "k=1\n", "S", "k", "k=1\n[S]\nk=NEW\n"},
        {"a new line ends as the line before it, never joining a lone CR to the next LF", "; c\r[A]\nx=1\n\n", "A", "y",
         "; c\r[A]\nx=1\ny=NEW\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.before);
        ASSERT_EQ(ini.WriteString(c.section, c.key, "NEW"), 1);
        EXPECT_EQ(ReadFile(path), c.after);
        char buf[8] = {};
        EXPECT_EQ(ini.ReadString(c.section, c.key, buf, 7), 3);
        EXPECT_STREQ(buf, "NEW");
    }
}

TEST_F(IniStoreTest, OddFilesAreReadWithoutHarm)
{
    struct Case {
        const char* what;
        std::string content;
        const char* section;
        const char* key;
        const char* expected; // null: missing, the default comes back
    };
    const Case cases[] = {
        {"byte-order mark and CR LF", "\xEF\xBB\xBF[Params]\r\ndelay=2.5\r\n", "Params", "delay", "2.5"},
        {"lone CR line ends", "[P]\rk=1\rj=2", "P", "j", "2"},
        {"blanks around names and values", "  [ Params ]  \n\t BPP \t=\t 24 \t\n", "Params", "BPP", "24"},
        {"upper-case file, other-case request", "[PARAMS]\nBPP=4\n", "params", "bpp", "4"},
        {"line without '='", "[P]\nk\nk=5\n", "P", "k", "5"},
        {"key before any section", "k=1\n[P]\nj=2\n", "P", "k", nullptr},
        {"comments", "[P]\n;k=1\n#k=2\nk=3\n", "P", "k", "3"},
        {"'=' inside the value", "[P]\nk=a=b\n", "P", "k", "a=b"},
        {"NUL ends what is read of a line", "[P]\nk=1\0=9\n"s, "P", "k", "1"},
        {"section header without ']'", "[P\nk=1", "P", "k", "1"},
        {"key only in a later same-named section", "[P]\n[Q]\n[P]\nk=1\n", "P", "k", nullptr},
        {"empty key name", "[P]\n=5\n", "P", "", nullptr},
        {"section is not a prefix match", "[Params2]\nk=1\n", "Params", "k", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.content);
        char buf[32] = {};
        ini.ReadString(c.section, c.key, buf, 31, "(default)");
        EXPECT_STREQ(buf, c.expected ? c.expected : "(default)");
    }
}

TEST_F(IniStoreTest, BinaryGarbageReadsAsDefaults)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        std::string junk(4096, '\0');
        for (char& ch : junk)
            ch = static_cast<char>(rng() & 0xFF);
        WriteFile(path, junk);
        EXPECT_EQ(ini.ReadInt("Params", "BPP", 8), 8);
        EXPECT_EQ(ini.ReadFloat("Params", "delay", 1.0), 1.0);
        // Writing into garbage keeps the garbage and adds the value where it can be read back.
        ASSERT_EQ(ini.WriteInt("Params", "BPP", 24), 1);
        EXPECT_EQ(ini.ReadInt("Params", "BPP", 8), 24);
        EXPECT_EQ(ReadFile(path).compare(0, junk.size(), junk), 0);
    }
}

TEST_F(IniStoreTest, TextsThatWouldNotReadBackAreRefused)
{
    WriteFile(path, "[S]\nk=1\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"S", "k", "1\n[Other]"}, {"S", "k", "a\rb"}, {"S", "a=b", "1"}, {"S", "x\ny", "1"},
        {"S", "[k", "1"},         {"S", ";k", "1"},   {"S", "#k", "1"},  {"S", "", "1"},
        {"S", "  ", "1"},         {"a]b", "k", "1"},  {"", "k", "1"},    {"S\n", "k", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.value);
        EXPECT_EQ(ini.WriteString(c.section, c.key, c.value), 0);
    }
    EXPECT_EQ(ReadFile(path), "[S]\nk=1\n");
}

// The new content is written to a temporary file and renamed into place: a full disk in the
// middle of the write leaves the old file whole, and no temporary file behind.
TEST_F(IniStoreTest, FullDiskLeavesTheOldFileWhole)
{
    const std::string old = "; keep me\n[S]\nk=short\nother=1\n";
    WriteFile(path, old);
    {
        FileSizeLimit limit(old.size() + 10);
        EXPECT_EQ(ini.WriteString("S", "k", std::string(100, 'x').c_str()), 0);
        EXPECT_EQ(ini.WriteString("S", "k", "shorter"), 1) << "a write that fits still works";
    }
    EXPECT_EQ(ReadFile(path), "; keep me\n[S]\nk=shorter\nother=1\n");
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST_F(IniStoreTest, ReplacementKeepsPermissionsAndLinks)
{
    WriteFile(path, "[S]\nk=1\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(ini.WriteInt("S", "k", 2), 1);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    const std::string link = dir.File("link.ini");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    CIniFile viaLink;
    viaLink.SetPath(link.c_str());
    ASSERT_EQ(viaLink.WriteInt("S", "k", 3), 1);
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(path), "[S]\nk=3\n");
}

// A link whose target does not exist yet (a settings file kept elsewhere, not yet written) is
// written through: the target appears, the link stays a link. Relative links count from the
// link's folder, chains are followed to their end, and a loop is refused.
TEST_F(IniStoreTest, ADanglingLinkIsWrittenThrough)
{
    ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0700), 0);
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> links; // name in dir -> link text
        const char* target;                                     // relative to dir; null: the write must fail
    };
    const Case cases[] = {
        {"absolute", {{"a.ini", "@real/a.ini"}}, "real/a.ini"},
        {"relative to the link's folder", {{"b.ini", "real/b.ini"}}, "real/b.ini"},
        {"a chain of two", {{"c.ini", "c2.ini"}, {"c2.ini", "real/c.ini"}}, "real/c.ini"},
        {"a loop", {{"d.ini", "d2.ini"}, {"d2.ini", "d.ini"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, text] : c.links) {
            const std::string linkText = text[0] == '@' ? dir.File(text + 1) : text;
            ASSERT_EQ(::symlink(linkText.c_str(), dir.File(name).c_str()), 0);
        }
        const std::string first = dir.File(c.links.front().first);
        CIniFile viaLink;
        viaLink.SetPath(first.c_str());
        EXPECT_EQ(viaLink.WriteInt("S", "k", 7), c.target ? 1 : 0);
        for (const auto& [name, text] : c.links) {
            struct stat st {};
            ASSERT_EQ(::lstat(dir.File(name).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " is still a link";
        }
        if (c.target) {
            EXPECT_EQ(ReadFile(dir.File(c.target)), "[S]\nk=7\n");
        }
    }
}

TEST_F(IniStoreTest, APipeInPlaceOfTheFileNeitherHangsNorIsReplaced)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(ini.ReadInt("S", "k", 4), 4);
    EXPECT_EQ(ini.WriteInt("S", "k", 5), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(IniStoreTest, StoreReadCutsToTheBuffer)
{
    WriteFile(path, "[S]\nk=abcdef\n");
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(IniReadProfileString("S", "k", "d", buf, 4, path.c_str()), 3);
    EXPECT_EQ(std::string(buf, 5), std::string("abc\0#", 5));
    EXPECT_EQ(IniReadProfileString("S", "x", "dflt", buf, 8, path.c_str()), 4);
    EXPECT_STREQ(buf, "dflt");
    EXPECT_EQ(IniReadProfileString("S", "x", nullptr, buf, 8, path.c_str()), 0);
    EXPECT_EQ(IniReadProfileString("S", "k", nullptr, buf, 0, path.c_str()), 0);
    EXPECT_EQ(IniProfileStringLength("S", "k", nullptr, path.c_str()), 6u);
    EXPECT_EQ(IniProfileStringLength("S", "x", "dflt", path.c_str()), 4u);
}

} // namespace
