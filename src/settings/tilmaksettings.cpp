#include "settings/tilmaksettings.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "settings/settingspath.h"
#include "text/uitext.h"

namespace {

const char kParams[] = "Params";
const char kShortCut[] = "ShortCut";

struct BindingDefault {
    HotKeyId id;
    const char* modKey;
    const char* vkKey;
    int modifiers;
    int vk;
    const char* description;
};

// The twelve bindings in id order, with the keys that store them and their defaults. The
// descriptions stay Chinese in the bindings and are translated where a page shows them.
constexpr BindingDefault kBindings[kHotKeyCount] = {
    {CAPDIR_RIGHT, "CAPDIR_RIGHT_MOD", "CAPDIR_RIGHT_VK", 2, 39, QT_TRANSLATE_NOOP("Tr", "向地图右侧拖曳1屏")},
    {CAPDIR_LEFT, "CAPDIR_LEFT_MOD", "CAPDIR_LEFT_VK", 2, 37, QT_TRANSLATE_NOOP("Tr", "向地图左侧拖曳1屏")},
    {CAPDIR_DOWN, "CAPDIR_DOWN_MOD", "CAPDIR_DOWN_VK", 2, 40, QT_TRANSLATE_NOOP("Tr", "向地图下方拖曳1屏")},
    {CAPDIR_UP, "CAPDIR_UP_MOD", "CAPDIR_UP_VK", 2, 38, QT_TRANSLATE_NOOP("Tr", "向地图上方拖曳1屏")},
    {CAPDIR_RIGHT10, "CAPDIR_RIGHT10_MOD", "CAPDIR_RIGHT10_VK", 6, 39, QT_TRANSLATE_NOOP("Tr", "向地图右侧拖曳1/10屏")},
    {CAPDIR_LEFT10, "CAPDIR_LEFT10_MOD", "CAPDIR_LEFT10_VK", 6, 37, QT_TRANSLATE_NOOP("Tr", "向地图左侧拖曳1/10屏")},
    {CAPDIR_DOWN10, "CAPDIR_DOWN10_MOD", "CAPDIR_DOWN10_VK", 6, 40, QT_TRANSLATE_NOOP("Tr", "向地图下方拖曳1/10屏")},
    {CAPDIR_UP10, "CAPDIR_UP10_MOD", "CAPDIR_UP10_VK", 6, 38, QT_TRANSLATE_NOOP("Tr", "向地图上方拖曳1/10屏")},
    {AUTOSTART, "AUTOSTART_MOD", "AUTOSTART_VK", 0, 120, QT_TRANSLATE_NOOP("Tr", "自动截屏+拖曳 开启")},
    {AUTOSTOP, "AUTOSTOP_MOD", "AUTOSTOP_VK", 0, 121, QT_TRANSLATE_NOOP("Tr", "自动截屏+拖曳 关闭")},
    {STEP, "STEP_MOD", "STEP_VK", 0, 122, QT_TRANSLATE_NOOP("Tr", "截屏+拖曳")},
    {SNAP, "SNAP_MOD", "SNAP_VK", 0, 119, QT_TRANSLATE_NOOP("Tr", "截屏")},
};

// The stored overlap default is the float 0.2 as the settings carry it, not the double 0.2.
constexpr double kOverlapDefault = static_cast<double>(0.2f);

std::string ReadText(const CIniFile& file, const char* section, const char* key)
{
    const int length = file.ReadString(section, key, nullptr, 0);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    file.ReadString(section, key, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

CTilmakSettings::CTilmakSettings()
{
    // The ids are fixed by the program; LoadSettings sets them again with the rest.
    for (int i = 0; i < kHotKeyCount; ++i)
        m_hotKeys[static_cast<std::size_t>(i)].id = i + 1;
}

std::string CTilmakSettings::GetSettingsPath() const
{
    std::string exe(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= exe.size())
        return "tilmak.ini"; // without the executable's path, fall back to the working folder
    exe.resize(static_cast<std::size_t>(n));
    std::size_t slash = exe.rfind('/');
    if (slash != std::string::npos)
        exe.erase(slash);
    return ChooseSettingsPath(exe, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

void CTilmakSettings::LoadSettings()
{
    m_iniFile.SetPath(GetSettingsPath().c_str());
    m_iniFile.BeginBatch(); // one reading of the file for all the keys
    delay = static_cast<float>(m_iniFile.ReadFloat(kParams, "delay", 1.0));
    BPP = m_iniFile.ReadInt(kParams, "BPP", 8, 10);
    overlap = static_cast<float>(m_iniFile.ReadFloat(kParams, "overlap", kOverlapDefault));
    // Files from before the setting existed have no key: waiting is on unless a file says 0.
    settle = m_iniFile.ReadInt(kParams, "settle", 1, 10) != 0;
    lossless24 = m_iniFile.ReadInt(kParams, "lossless24", 0, 10) != 0;
    scratch = ReadText(m_iniFile, kParams, "scratch");
    for (const BindingDefault& b : kBindings) {
        CHotKey& hk = GetHotKey(b.id);
        hk.id = b.id;
        hk.modifiers = m_iniFile.ReadInt(kShortCut, b.modKey, b.modifiers, 10);
        hk.vk = m_iniFile.ReadInt(kShortCut, b.vkKey, b.vk, 10);
        hk.description = b.description;
    }
    m_iniFile.EndBatch();
}

void CTilmakSettings::BindSettingsFile()
{
    const std::string path = GetSettingsPath();
    // The user's configuration folder may not exist yet; the folder beside the program always does.
    if (path == UserSettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")))
        CreateSettingsFolder(path);
    m_iniFile.SetPath(path.c_str());
}

int CTilmakSettings::SaveLossless24()
{
    BindSettingsFile();
    return m_iniFile.WriteInt(kParams, "lossless24", lossless24 ? 1 : 0, 10) ? 1 : 0;
}

int CTilmakSettings::SaveSettings()
{
    BindSettingsFile();
    // The 28 writes go to the file in one replacement, with the text they would leave one by one.
    m_iniFile.BeginBatch();
    const bool bAll = WriteAllSettings();
    const int nStored = m_iniFile.EndBatch(); // what was written before a failed write stays
    return bAll && nStored ? 1 : 0;
}

bool CTilmakSettings::WriteAllSettings()
{
    if (!m_iniFile.WriteFloat(kParams, "delay", delay, -1))
        return false;
    if (!m_iniFile.WriteInt(kParams, "BPP", BPP, 10))
        return false;
    if (!m_iniFile.WriteFloat(kParams, "overlap", overlap, -1))
        return false;
    if (!m_iniFile.WriteInt(kParams, "settle", settle ? 1 : 0, 10))
        return false;
    for (const BindingDefault& b : kBindings) {
        const CHotKey& hk = GetHotKey(b.id);
        if (!m_iniFile.WriteInt(kShortCut, b.modKey, hk.modifiers, 10))
            return false;
        if (!m_iniFile.WriteInt(kShortCut, b.vkKey, hk.vk, 10))
            return false;
    }
    return true;
}

CHotKey* CTilmakSettings::FindHotKey(int nId)
{
    if (nId < 1 || nId > kHotKeyCount)
        return nullptr;
    return &m_hotKeys[static_cast<std::size_t>(nId - 1)];
}

const CHotKey* CTilmakSettings::FindHotKey(int nId) const
{
    return const_cast<CTilmakSettings*>(this)->FindHotKey(nId);
}
