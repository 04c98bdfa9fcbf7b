// Where the settings file lives. Beside the executable when that folder already holds a
// tilmak.ini or may be written: a portable copy keeps its settings with it, as the program always
// did. Otherwise (a program installed where its user may not write) in the user's configuration
// folder, $XDG_CONFIG_HOME/tilmak/tilmak.ini, where XDG_CONFIG_HOME defaults to ~/.config when
// it is unset, empty or not an absolute path.
#pragma once

#include <string>

// The settings file for an executable in exeFolder; xdgConfigHome and home are the environment's
// values (null when unset; without HOME, the user database's home folder counts).
std::string ChooseSettingsPath(const std::string& exeFolder, const char* xdgConfigHome, const char* home);

// The settings file in the user's configuration folder, by the same rules.
std::string UserSettingsPath(const char* xdgConfigHome, const char* home);

// Makes the folders above path that do not exist yet (private to the user, as the configuration
// folders are made). True when path's folder exists afterwards.
bool CreateSettingsFolder(const std::string& path);
