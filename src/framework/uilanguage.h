// The language of the interface: Chinese, its own language, in which every text is written in the
// source, or English from the translation built into the program. The locale at start chooses,
// the way gettext reads it; the program installs the choice once before its first window.
//
// Every user-visible text goes through Tr::tr("中文") (or is marked with QT_TRANSLATE_NOOP("Tr",
// "中文") where it is defined and translated with Tr::tr where it is shown); until an English
// translation is installed, Tr::tr gives the Chinese text back unchanged.
#pragma once

#include <QCoreApplication>
#include <QString>

// The one translation context of the program's texts.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(Tr)
};

enum class UiLanguage { Chinese, English };

// The locale variables as the environment holds them; a null pointer is an unset variable.
struct UiLocaleVariables {
    const char* language = nullptr; // LANGUAGE: colon-separated list of preferences
    const char* lcAll = nullptr;
    const char* lcMessages = nullptr;
    const char* lang = nullptr;
};

// The locale is LC_ALL, else LC_MESSAGES, else LANG (the first one set and not empty). No locale,
// C or POSIX means English, whatever LANGUAGE says. Otherwise the first entry of LANGUAGE that
// names Chinese (zh...) or English (en...) decides; without one, the locale does: zh... is
// Chinese, anything else English.
UiLanguage ChooseUiLanguage(const UiLocaleVariables& vars);

// ChooseUiLanguage over this process's environment.
UiLanguage UiLanguageFromEnvironment();

// Installs the translation for the language into the application (the program's own English, or
// Qt's Chinese for the toolkit's dialogs) and removes the one installed before. Needs a
// QCoreApplication. Returns false when a translation could not be loaded; the texts then stay
// Chinese.
bool InstallUiLanguage(UiLanguage language);

// The language last installed; Chinese until InstallUiLanguage has chosen another.
UiLanguage CurrentUiLanguage();

// A measure of a dialog's layout for the language shown: the Chinese layout's own, or a larger
// one where an English text needs the room.
inline int ByLanguage(int nChinese, int nEnglish)
{
    return CurrentUiLanguage() == UiLanguage::English ? nEnglish : nChinese;
}
