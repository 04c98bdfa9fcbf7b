// The application's settings: defaults, loading from partial files, and the 27 writes of a save.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

#include "filesizelimit.h"
#include "settings/tilmakappcore.h"
#include "testfiles.h"

namespace {

// The application core with its settings file in a test folder instead of beside the executable.
class TestApp : public CTilmakAppCore {
public:
    explicit TestApp(std::string path) : m_path(std::move(path)) {}
    std::string GetSettingsPath() const override { return m_path; }

private:
    std::string m_path;
};

struct Binding {
    int id, modifiers, vk;
    const char* description;
};

// The defaults, in id order.
const Binding kDefaults[12] = {
    {1, 2, 39, "向地图右侧拖曳1屏"},    {2, 2, 37, "向地图左侧拖曳1屏"},    {3, 2, 40, "向地图下方拖曳1屏"},
    {4, 2, 38, "向地图上方拖曳1屏"},    {5, 6, 39, "向地图右侧拖曳1/10屏"}, {6, 6, 37, "向地图左侧拖曳1/10屏"},
    {7, 6, 40, "向地图下方拖曳1/10屏"}, {8, 6, 38, "向地图上方拖曳1/10屏"}, {9, 0, 120, "自动截屏+拖曳 开启"},
    {10, 0, 121, "自动截屏+拖曳 关闭"}, {11, 0, 122, "截屏+拖曳"},          {12, 0, 119, "截屏"},
};

// What a load should give: the settings values and the twelve bindings.
struct Expected {
    float delay = 1.0f;
    int bpp = 8;
    float overlap = 0.2f;
    Binding bindings[12];
    Expected()
    {
        for (int i = 0; i < 12; ++i)
            bindings[i] = kDefaults[i];
    }
};

void ExpectSettings(const CTilmakAppCore& app, const Expected& e)
{
    EXPECT_EQ(app.delay, e.delay);
    EXPECT_EQ(app.BPP, e.bpp);
    EXPECT_EQ(app.overlap, e.overlap);
    for (const Binding& b : e.bindings) {
        SCOPED_TRACE("binding " + std::to_string(b.id));
        const CHotKey* hk = app.FindHotKey(b.id);
        ASSERT_NE(hk, nullptr);
        EXPECT_EQ(hk->id, b.id);
        EXPECT_EQ(hk->modifiers, b.modifiers);
        EXPECT_EQ(hk->vk, b.vk);
        EXPECT_EQ(hk->description, b.description);
    }
}

const char kDefaultFile[] = "[Params]\n"
                            "delay=1.000000\n"
                            "BPP=8\n"
                            "overlap=0.200000\n"
                            "[ShortCut]\n"
                            "CAPDIR_RIGHT_MOD=2\nCAPDIR_RIGHT_VK=39\n"
                            "CAPDIR_LEFT_MOD=2\nCAPDIR_LEFT_VK=37\n"
                            "CAPDIR_DOWN_MOD=2\nCAPDIR_DOWN_VK=40\n"
                            "CAPDIR_UP_MOD=2\nCAPDIR_UP_VK=38\n"
                            "CAPDIR_RIGHT10_MOD=6\nCAPDIR_RIGHT10_VK=39\n"
                            "CAPDIR_LEFT10_MOD=6\nCAPDIR_LEFT10_VK=37\n"
                            "CAPDIR_DOWN10_MOD=6\nCAPDIR_DOWN10_VK=40\n"
                            "CAPDIR_UP10_MOD=6\nCAPDIR_UP10_VK=38\n"
                            "AUTOSTART_MOD=0\nAUTOSTART_VK=120\n"
                            "AUTOSTOP_MOD=0\nAUTOSTOP_VK=121\n"
                            "STEP_MOD=0\nSTEP_VK=122\n"
                            "SNAP_MOD=0\nSNAP_VK=119\n";

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.Path().empty()); }
    TempDir dir;
    std::string path = dir.File("tilmak.ini");
};

TEST_F(SettingsTest, WithoutAFileEverySettingHasItsDefaultAndNoFileAppears)
{
    TestApp app(path);
    EXPECT_EQ(app.delay, 1.0f) << "set at construction";
    app.LoadSettings();
    ExpectSettings(app, Expected());
    EXPECT_EQ(app.overlap, 0.2f);
    EXPECT_STREQ(app.m_iniFile.GetPath(), path.c_str());
    EXPECT_EQ(dir.EntryCount(), 0u);
}

TEST_F(SettingsTest, PartialFilesFillTheRestWithDefaults)
{
    struct Case {
        const char* what;
        const char* content;
        std::function<void(Expected&)> change;
    };
    const Case cases[] = {
        {"only STEP_VK", "[ShortCut]\nSTEP_VK=123\n", [](Expected& e) { e.bindings[10].vk = 123; }},
        {"BPP holds no number", "[Params]\nBPP=abc\n", [](Expected& e) { e.bpp = 0; }},
        {"BPP empty", "[Params]\nBPP=\n", [](Expected&) {}},
        {"_MOD without _VK", "[ShortCut]\nAUTOSTART_MOD=2\n", [](Expected& e) { e.bindings[8].modifiers = 2; }},
        {"values are taken as they are", "[params]\nbpp=7\nDELAY=-3.25\noverlap=0.5\n",
         [](Expected& e) {
             e.bpp = 7;
             e.delay = -3.25f;
             e.overlap = 0.5f;
         }},
        {"keys in the wrong section are not seen", "[Params]\nSNAP_VK=1\n[ShortCut]\nBPP=1\n", [](Expected&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.content);
        TestApp app(path);
        app.LoadSettings();
        Expected e;
        c.change(e);
        ExpectSettings(app, e);
    }

    WriteFile(path, "[ShortCut]\nSTEP_VK=123\n");
    TestApp app(path);
    app.LoadSettings();
    EXPECT_EQ(app.GetHotKey(STEP).GetDisplayText(), "F12");
}

TEST_F(SettingsTest, SavingTheDefaultsWritesTheKeysInOrder)
{
    TestApp app(path);
    app.LoadSettings();
    ASSERT_EQ(app.SaveSettings(), 1);
    EXPECT_EQ(ReadFile(path), kDefaultFile);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST_F(SettingsTest, SavedValuesLoadBack)
{
    TestApp app(path);
    app.LoadSettings();
    app.delay = 1.5f;
    app.BPP = 24;
    app.overlap = 0.0f; // what confirming the parameters page stores
    app.GetHotKey(SNAP).modifiers = MOD_CONTROL | MOD_ALT;
    app.GetHotKey(SNAP).vk = 'S';
    app.GetHotKey(CAPDIR_UP).Clear();
    ASSERT_EQ(app.SaveSettings(), 1);

    std::string text = ReadFile(path);
    EXPECT_NE(text.find("delay=1.500000\n"), std::string::npos);
    EXPECT_NE(text.find("overlap=0.000000\n"), std::string::npos);
    EXPECT_NE(text.find("SNAP_MOD=3\nSNAP_VK=83\n"), std::string::npos);

    TestApp again(path);
    again.LoadSettings();
    Expected e;
    e.delay = 1.5f;
    e.bpp = 24;
    e.overlap = 0.0f;
    e.bindings[11].modifiers = 3;
    e.bindings[11].vk = 83;
    e.bindings[3].modifiers = 0;
    e.bindings[3].vk = 0;
    ExpectSettings(again, e);
}

TEST_F(SettingsTest, SavingKeepsWhatElseTheFileHolds)
{
    WriteFile(path, "; my notes\r\n[Params]\r\ndelay=3\r\nmine=yes\r\n");
    TestApp app(path);
    app.LoadSettings();
    EXPECT_EQ(app.delay, 3.0f);
    ASSERT_EQ(app.SaveSettings(), 1);
    std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("; my notes\r\n[Params]\r\ndelay=3.000000\r\nmine=yes\r\nBPP=8\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("SNAP_VK=119\r\n"), std::string::npos);
}

TEST_F(SettingsTest, SavingWhereNothingCanBeWrittenFails)
{
    WriteFile(dir.File("plain"), "");
    for (const std::string& place : {dir.File("missing/tilmak.ini"), dir.File("plain/tilmak.ini")}) {
        SCOPED_TRACE(place);
        TestApp app(place);
        app.LoadSettings();
        EXPECT_EQ(app.SaveSettings(), 0);
    }
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// The save stops at the first write that fails: earlier keys stay written, later ones are not
// attempted. A full disk makes the second write fail; a later key whose new text is shorter
// (and so would still fit) shows that nothing after the failure was tried.
TEST_F(SettingsTest, SavingStopsAtTheFirstFailedWrite)
{
    std::string before = kDefaultFile;
    before.replace(before.find("delay=1.000000"), 14, "delay=1.5");
    before.replace(before.find("SNAP_MOD=0"), 10, "SNAP_MOD=0000000000");
    WriteFile(path, before);

    TestApp app(path);
    app.LoadSettings();
    app.delay = 1.0f;    // "1.5" -> "1.000000": 5 bytes more, fits
    app.BPP = 123456789; // "8" -> "123456789": 8 bytes more, does not
    {
        FileSizeLimit limit(before.size() + 6);
        EXPECT_EQ(app.SaveSettings(), 0);
    }
    std::string after = before;
    after.replace(after.find("delay=1.5"), 9, "delay=1.000000");
    EXPECT_EQ(ReadFile(path), after);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST(SettingsPath, IsTheExecutablesFolderPlusTheFileName)
{
    CTilmakAppCore app;
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string folder(exe);
    folder.erase(folder.rfind('/'));
    EXPECT_EQ(app.GetSettingsPath(), folder + "/tilmak.ini");
}

TEST(SettingsPath, TheLastConstructedApplicationIsCurrent)
{
    {
        CTilmakAppCore app;
        EXPECT_EQ(CTilmakAppCore::GetCurrent(), &app);
    }
    EXPECT_EQ(CTilmakAppCore::GetCurrent(), nullptr);
}

} // namespace
