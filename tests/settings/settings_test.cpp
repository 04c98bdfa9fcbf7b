// The application's settings: defaults, loading from partial files, and the 28 writes of a save.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/tilmakappcore.h"
#include "filesizelimit.h"
#include "settings/settingspath.h"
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
    bool settle = true;  // also for files written before the key existed
    std::string scratch; // empty: the cache folder
    Binding bindings[12];
    Expected()
    {
        for (int i = 0; i < 12; ++i)
            bindings[i] = kDefaults[i];
    }
};

void ExpectSettings(const CTilmakAppCore& app, const Expected& e)
{
    EXPECT_EQ(app.settle, e.settle);
    EXPECT_EQ(app.scratch, e.scratch);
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
                            "settle=1\n"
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
        {"settling off", "[Params]\nsettle=0\n", [](Expected& e) { e.settle = false; }},
        {"settling on by any other number", "[Params]\nsettle=2\n", [](Expected&) {}},
        {"settling unreadable", "[Params]\nsettle=no\n", [](Expected& e) { e.settle = false; }},
        {"a scratch folder, spaces and all", "[Params]\nscratch=/mnt/big disk/缓存\n",
         [](Expected& e) { e.scratch = "/mnt/big disk/缓存"; }},
        {"scratch empty", "[Params]\nscratch=\n", [](Expected&) {}},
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
    app.settle = false;
    app.GetHotKey(SNAP).modifiers = MOD_CONTROL | MOD_ALT;
    app.GetHotKey(SNAP).vk = 'S';
    app.GetHotKey(CAPDIR_UP).Clear();
    ASSERT_EQ(app.SaveSettings(), 1);

    std::string text = ReadFile(path);
    EXPECT_NE(text.find("delay=1.500000\n"), std::string::npos);
    EXPECT_NE(text.find("overlap=0.000000\nsettle=0\n"), std::string::npos);
    EXPECT_NE(text.find("SNAP_MOD=3\nSNAP_VK=83\n"), std::string::npos);

    TestApp again(path);
    again.LoadSettings();
    Expected e;
    e.delay = 1.5f;
    e.bpp = 24;
    e.overlap = 0.0f;
    e.settle = false;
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

// The 27 keys go to the file in one replacement: a full disk in the middle of it leaves the old
// file whole (no key of the new set without the others) and no temporary file behind.
TEST_F(SettingsTest, AFullDiskLeavesTheOldSettingsWhole)
{
    std::string before = kDefaultFile;
    before.replace(before.find("delay=1.000000"), 14, "delay=1.5");
    WriteFile(path, before);

    TestApp app(path);
    app.LoadSettings();
    app.delay = 1.0f;    // "1.5" -> "1.000000": 5 bytes more
    app.BPP = 123456789; // "8" -> "123456789": 8 bytes more
    {
        FileSizeLimit limit(before.size() + 6);
        EXPECT_EQ(app.SaveSettings(), 0);
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(dir.EntryCount(), 1u);
}

// What happens to the names in a folder, as inotify reports it: opens and renames into place.
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        ::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN | IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(m_fd); }
    // Events since the last call, counted by kind and name ("open tilmak.ini", "create ...").
    std::map<std::string, int> Take()
    {
        std::map<std::string, int> counts;
        alignas(inotify_event) char buffer[65536];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                const std::string name = e->len ? e->name : "";
                if (e->mask & IN_OPEN)
                    ++counts["open " + name];
                if (e->mask & IN_CREATE)
                    ++counts["create"];
                if (e->mask & IN_MOVED_TO)
                    ++counts["moved to " + name];
                p += sizeof(inotify_event) + e->len;
            }
        }
        return counts;
    }

private:
    int m_fd;
};

// A load reads the file once, a save replaces it once, however many keys there are; the text is
// the one that 27 separate writes leave, junk and all.
TEST_F(SettingsTest, LoadingReadsOnceAndSavingReplacesOnce)
{
    const std::string messy = "\xEF\xBB\xBF; notes\r\n[params]\r\n  Delay = 2.5 \r\nmine=yes\r\njunk\r\n\r\n"
                              "[ShortCut]\r\nSTEP_VK=123\r\n[Params]\r\nBPP=1\r\n; end";
    WriteFile(path, messy);
    FolderWatch watch(dir.Path());
    TestApp app(path);
    app.LoadSettings();
    EXPECT_EQ(app.delay, 2.5f);
    EXPECT_EQ(app.GetHotKey(STEP).vk, 123);
    EXPECT_EQ(watch.Take(), (std::map<std::string, int>{{"open tilmak.ini", 1}}));

    app.BPP = 4;
    app.GetHotKey(SNAP).modifiers = 5;
    ASSERT_EQ(app.SaveSettings(), 1);
    const std::map<std::string, int> events = watch.Take();
    EXPECT_EQ(events.at("create"), 1) << "one temporary file";
    EXPECT_EQ(events.at("moved to tilmak.ini"), 1) << "one replacement";
    EXPECT_EQ(events.at("open tilmak.ini"), 1) << "one reading";

    const std::string reference = dir.File("reference.ini");
    WriteFile(reference, messy);
    CIniFile ini;
    ini.SetPath(reference.c_str());
    ini.WriteFloat("Params", "delay", 2.5, -1);
    ini.WriteInt("Params", "BPP", 4);
    ini.WriteFloat("Params", "overlap", static_cast<double>(0.2f), -1);
    ini.WriteInt("Params", "settle", 1);
    const char* const prefixes[12] = {"CAPDIR_RIGHT",   "CAPDIR_LEFT",   "CAPDIR_DOWN",   "CAPDIR_UP",
                                      "CAPDIR_RIGHT10", "CAPDIR_LEFT10", "CAPDIR_DOWN10", "CAPDIR_UP10",
                                      "AUTOSTART",      "AUTOSTOP",      "STEP",          "SNAP"};
    for (int id = 1; id <= 12; ++id) {
        const CHotKey& hk = *app.FindHotKey(id);
        ini.WriteInt("ShortCut", (std::string(prefixes[id - 1]) + "_MOD").c_str(), hk.modifiers);
        ini.WriteInt("ShortCut", (std::string(prefixes[id - 1]) + "_VK").c_str(), hk.vk);
    }
    EXPECT_EQ(ReadFile(path), ReadFile(reference));
}

// Runs choose() as a user who may not write the test's folders (root may write anything) and
// returns its result.
std::string AsAnotherUser(const std::function<std::string()>& choose)
{
    if (::geteuid() != 0)
        return choose();
    int fds[2];
    if (::pipe(fds) != 0)
        return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        const std::string result = choose();
        const ssize_t written = ::write(fds[1], result.data(), result.size());
        ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

// Beside the program when its folder holds a settings file or may be written; else in the user's
// configuration folder, by XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
TEST(SettingsPath, BesideTheProgramOrInTheUsersConfigurationFolder)
{
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755);
    const std::string open = dir.File("open"), locked = dir.File("locked"), portable = dir.File("portable");
    for (const std::string& folder : {open, locked, portable})
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    WriteFile(portable + "/tilmak.ini", "");
    struct Case {
        std::string exeFolder;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {open, nullptr, "/home/u", open + "/tilmak.ini"},
        {portable, "/cfg", "/home/u", portable + "/tilmak.ini"},
        {locked, nullptr, "/home/u", "/home/u/.config/tilmak/tilmak.ini"},
        {locked, "", "/home/u", "/home/u/.config/tilmak/tilmak.ini"},
        {locked, "relative/cfg", "/home/u", "/home/u/.config/tilmak/tilmak.ini"},
        {locked, "/cfg", "/home/u", "/cfg/tilmak/tilmak.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exeFolder + " XDG_CONFIG_HOME=" + (c.xdg ? c.xdg : "(unset)"));
        EXPECT_EQ(AsAnotherUser([&] { return ChooseSettingsPath(c.exeFolder, c.xdg, c.home); }), c.expected);
    }
}

// A save into the user's configuration folder makes the folders it needs; a save elsewhere does
// not (a missing folder beside the program is a failure to report, not to paper over).
TEST(SettingsPath, TheConfigurationFolderIsMadeOnTheFirstSave)
{
    TempDir dir;
    const std::string config = dir.File("config");
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", config.c_str(), 1), 0);
    TestApp app(UserSettingsPath(config.c_str(), nullptr));
    app.LoadSettings();
    EXPECT_FALSE(FileExists(config)) << "loading creates nothing";
    EXPECT_EQ(app.SaveSettings(), 1);
    EXPECT_EQ(ReadFile(config + "/tilmak/tilmak.ini"), kDefaultFile);
    struct stat st {};
    ASSERT_EQ(::stat((config + "/tilmak").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::unsetenv("XDG_CONFIG_HOME");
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

} // namespace
