// CTilmakSettings: the settings of the program with their file: the delay, the colour depth
// (BPP), the overlap and settling, and the twelve hotkey bindings. The application core derives from it;
// plain C++, no window system.
#pragma once

#include <array>
#include <string>

#include "settings/hotkey.h"
#include "settings/inifile.h"

class CTilmakSettings {
public:
    CTilmakSettings();
    virtual ~CTilmakSettings() = default;
    CTilmakSettings(const CTilmakSettings&) = delete;
    CTilmakSettings& operator=(const CTilmakSettings&) = delete;

    // The settings file: "tilmak.ini" beside the running executable when that folder holds one
    // or may be written, else in the user's configuration folder (settingspath.h).
    virtual std::string GetSettingsPath() const;
    // Reads every setting from the settings file; what is missing takes its default. Nothing is
    // created or validated.
    void LoadSettings();
    // Writes all 28 keys in their fixed order, in one replacement of the file; stops at the first
    // write that fails. Returns 1 when all were written, 0 otherwise (keys written before a
    // refused write are stored; a failed replacement leaves the file as it was).
    int SaveSettings();
    // Writes lossless24 alone: Save As remembers its choice without the options being confirmed.
    // 1 when written, else 0.
    int SaveLossless24();

    // The binding with command id nId (1..12); null for any other id.
    CHotKey* FindHotKey(int nId);
    const CHotKey* FindHotKey(int nId) const;
    CHotKey& GetHotKey(HotKeyId nId) { return m_hotKeys[static_cast<std::size_t>(nId - 1)]; }
    const CHotKey& GetHotKey(HotKeyId nId) const { return m_hotKeys[static_cast<std::size_t>(nId - 1)]; }

    // --- Settings values (the names the settings file uses) ---
    float overlap = 0.0f;
    CIniFile m_iniFile;
    int BPP = 0;
    float delay = 1.0f;
    // After each automatic drag, wait until the map has settled (delay is then the least wait).
    bool settle = true;
    // 24-bit mosaics are saved as Deflate TIFF, every pixel exact, instead of JPEG; Save As sets
    // it. Files from before the key existed mean JPEG.
    bool lossless24 = false;
    // Folder for the scratch files of mosaics too large for memory; empty: the user's cache
    // folder. Only read: the file keeps it as the user wrote it.
    std::string scratch;

private:
    // The 28 writes of SaveSettings, in their order; false at the first that fails.
    bool WriteAllSettings();
    // Binds the settings file to its place, making the user's configuration folder when that is it.
    void BindSettingsFile();

    std::array<CHotKey, kHotKeyCount> m_hotKeys; // in id order
};
