// The read-once document against the store's one-write-at-a-time editing: for any file and any
// sequence of writes the two must give the same text, and read the same values.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "settings/inidocument.h"
#include "settings/inistore.h"

namespace {

using namespace std::string_literals;

struct Name {
    const char* section;
    const char* key;
};

// Names that collide only by case or blanks, or name sections the files lack.
const Name kNames[] = {
    {"Params", "delay"},     {"params", "DELAY"}, {" Params ", "BPP"}, {"Params", "overlap"}, {"ShortCut", "STEP_VK"},
    {"shortcut", "snap_vk"}, {"New", "k"},        {"NEW", " k "},      {"Other", "x"},        {"", "k"},
};

// Lines a file is made of: sections (also repeated and in other case), keys, comments, junk,
// blanks, a NUL, and every kind of line end.
const std::string kPieces[] = {
    "[Params]", "[PARAMS]", "[ShortCut]", " [ shortcut ] ", "[Other", "[]",         "delay=1.0", "Delay = 2 ",
    "BPP=8",    "bpp=\t24", "STEP_VK=1",  "snap_vk = 5",    "k=",     "k",          "; comment", "#k=9",
    "",         "  ",       "=5",         "x=a=b",          "junk",   "x=1\0tail"s,
};
const char* const kEnds[] = {"\n", "\r\n", "\r"};

std::string RandomFile(std::mt19937& rng)
{
    std::string text = rng() % 5 == 0 ? "\xEF\xBB\xBF" : "";
    const std::size_t lines = rng() % 9;
    for (std::size_t i = 0; i < lines; ++i) {
        text += kPieces[rng() % std::size(kPieces)];
        if (i + 1 < lines || rng() % 3) // sometimes the last line is unterminated
            text += kEnds[rng() % 2 == 0 ? rng() % 3 : 0];
    }
    return text;
}

std::string RandomValue(std::mt19937& rng)
{
    const char* const values[] = {"1", " 2", "3 ", "\t", "", "  ", "a b", "120"};
    return values[rng() % std::size(values)];
}

TEST(IniDocument, WritesGiveTheTextOfTheSameWritesOneByOne)
{
    std::mt19937 rng(20261217);
    for (int round = 0; round < 4000; ++round) {
        const std::string file = RandomFile(rng);
        IniDocument document(file);
        std::string oneByOne = file;
        std::string trace;
        const std::size_t writes = 1 + rng() % 8;
        for (std::size_t i = 0; i < writes; ++i) {
            const Name& n = kNames[rng() % std::size(kNames)];
            const std::string value = RandomValue(rng);
            trace += std::string("[") + n.section + "]" + n.key + "=" + value + ";";
            ASSERT_EQ(document.Set(n.section, n.key, value), IniSetValue(oneByOne, n.section, n.key, value));
        }
        SCOPED_TRACE(testing::PrintToString(file) + " then " + trace);
        ASSERT_EQ(document.Text(), oneByOne);
        for (const Name& n : kNames) {
            std::string_view a, b;
            const bool found = document.Find(n.section, n.key, a);
            ASSERT_EQ(found, IniFindValue(oneByOne, n.section, n.key, b)) << n.section << "/" << n.key;
            if (found) {
                EXPECT_EQ(a, b);
            }
        }
    }
}

TEST(IniDocument, AnUnchangedDocumentIsTheFileByteForByte)
{
    const std::string file = "\xEF\xBB\xBF; x\r\n[A]\0\r\nk=1\rjunk"s;
    IniDocument document(file);
    EXPECT_FALSE(document.IsChanged());
    EXPECT_EQ(document.Text(), file);
    EXPECT_FALSE(document.Set("A", "k\n", "1")) << "a refused write changes nothing";
    EXPECT_FALSE(document.IsChanged());
    std::string_view value;
    ASSERT_TRUE(document.Find("a", "K", value));
    EXPECT_EQ(value, "1");
}

} // namespace
