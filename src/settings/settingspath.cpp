#include "settings/settingspath.h"

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kFileName[] = "tilmak.ini";

std::string HomeFolder(const char* home)
{
    if (home && *home)
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

} // namespace

std::string UserSettingsPath(const char* xdgConfigHome, const char* home)
{
    std::string config;
    if (xdgConfigHome && xdgConfigHome[0] == '/')
        config = xdgConfigHome;
    else
        config = HomeFolder(home) + "/.config";
    return config + "/tilmak/" + kFileName;
}

std::string ChooseSettingsPath(const std::string& exeFolder, const char* xdgConfigHome, const char* home)
{
    const std::string beside = exeFolder + "/" + kFileName;
    if (::access(beside.c_str(), F_OK) == 0 || ::access(exeFolder.c_str(), W_OK) == 0)
        return beside;
    return UserSettingsPath(xdgConfigHome, home);
}

bool CreateSettingsFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    for (std::size_t next = path.find('/', 1); next != std::string::npos && next <= slash;
         next = path.find('/', next + 1)) {
        const std::string folder = path.substr(0, next);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
