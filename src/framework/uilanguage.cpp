#include "framework/uilanguage.h"

#include <cstdlib>
#include <string_view>

#include <QLibraryInfo>
#include <QTranslator>

#include "text/uitext.h"

namespace {

UiLanguage g_current = UiLanguage::Chinese;

bool IsSet(const char* value)
{
    return value && *value;
}

// "zh_CN.UTF-8@euro" -> "zh_CN"
std::string_view LocaleName(std::string_view locale)
{
    return locale.substr(0, locale.find_first_of(".@"));
}

bool NamesLanguage(std::string_view entry, std::string_view code)
{
    entry = LocaleName(entry);
    return entry.substr(0, code.size()) == code && (entry.size() == code.size() || entry[code.size()] == '_');
}

QTranslator& ProgramTranslator()
{
    static QTranslator translator;
    return translator;
}

QTranslator& ToolkitTranslator()
{
    static QTranslator translator;
    return translator;
}

std::string TranslateMarkedText(const char* text)
{
    return Tr::tr(text).toStdString();
}

} // namespace

UiLanguage ChooseUiLanguage(const UiLocaleVariables& vars)
{
    const char* locale = IsSet(vars.lcAll) ? vars.lcAll : IsSet(vars.lcMessages) ? vars.lcMessages : vars.lang;
    if (!IsSet(locale))
        return UiLanguage::English;
    const std::string_view name = LocaleName(locale);
    if (name == "C" || name == "POSIX")
        return UiLanguage::English;

    if (IsSet(vars.language)) {
        std::string_view list = vars.language;
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            const std::string_view entry = list.substr(0, colon);
            if (NamesLanguage(entry, "zh"))
                return UiLanguage::Chinese;
            if (NamesLanguage(entry, "en"))
                return UiLanguage::English;
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    return NamesLanguage(name, "zh") ? UiLanguage::Chinese : UiLanguage::English;
}

UiLanguage UiLanguageFromEnvironment()
{
    UiLocaleVariables vars;
    vars.language = std::getenv("LANGUAGE");
    vars.lcAll = std::getenv("LC_ALL");
    vars.lcMessages = std::getenv("LC_MESSAGES");
    vars.lang = std::getenv("LANG");
    return ChooseUiLanguage(vars);
}

bool InstallUiLanguage(UiLanguage language)
{
    QTranslator& program = ProgramTranslator();
    QTranslator& toolkit = ToolkitTranslator();
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&toolkit);
    SetTextTranslator(nullptr);
    g_current = UiLanguage::Chinese;

    if (language == UiLanguage::English) {
        // Built from res/i18n/tilmak_en.ts into the program's resources.
        if (!program.load(QStringLiteral(":/i18n/tilmak_en.qm")))
            return false;
        QCoreApplication::installTranslator(&program);
        SetTextTranslator(TranslateMarkedText);
        g_current = UiLanguage::English;
        return true;
    }
    // The toolkit's own dialogs (the file dialogs above all) in Chinese too, where Qt's
    // translations are installed.
    if (toolkit.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&toolkit);
    return true;
}

UiLanguage CurrentUiLanguage()
{
    return g_current;
}
