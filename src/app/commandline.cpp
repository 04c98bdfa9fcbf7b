#include "app/commandline.h"

#include <cstring>

#include "framework/uilanguage.h"

const char kTilmakVersion[] = TILMAK_VERSION;

const std::vector<CommandLineOption> kCommandLineOptions = {
    {"--help", "-h", nullptr, QT_TRANSLATE_NOOP("Tr", "显示此帮助并退出")},
    {"--version", "-V", nullptr, QT_TRANSLATE_NOOP("Tr", "显示版本信息并退出")},
    // Answered before the rest is read, by ForwardHotKeyFromCommandLine (hotkeycommand.h).
    {"--hotkey", nullptr, "NAME", QT_TRANSLATE_NOOP("Tr", "把热键 NAME 交给正在运行的程序后退出")},
};

namespace {

// The toolkit's options that the program hands on; true for those that take a value.
const std::map<std::string, bool> kToolkitOptions = {
    {"-display", true},
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-geometry", true},
    {"-qwindowgeometry", true},
    {"-title", true},
    {"-qwindowtitle", true},
    {"-name", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-session", true},
    {"-reverse", false},
    {"-sync", false},
    {"-nograb", false},
    {"-dograb", false},
    {"-widgetcount", false},
};

const CommandLineOption* FindOption(const std::vector<CommandLineOption>& options, const std::string& word)
{
    for (const CommandLineOption& option : options)
        if (word == option.name || (option.shortName && word == option.shortName))
            return &option;
    return nullptr;
}

QString Local(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<CommandLineOption>& options)
{
    ParsedCommandLine result;
    bool bOptionsEnded = false;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size() && result.error.isEmpty(); ++i) {
        const std::string& arg = args[i];
        if (bOptionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg); // "-" alone is a name too
            continue;
        }
        if (arg == "--") {
            bOptionsEnded = true;
            continue;
        }
        if (const auto toolkit = kToolkitOptions.find(arg); toolkit != kToolkitOptions.end()) {
            result.toolkitArguments.push_back(arg);
            if (toolkit->second && i + 1 < args.size())
                result.toolkitArguments.push_back(args[++i]);
            continue;
        }
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string word = arg.substr(0, equals);
        const CommandLineOption* pOption = FindOption(options, word);
        if (!pOption) {
            result.error = Tr::tr("无法识别的选项“%1”").arg(Local(arg));
        } else if (!pOption->valueName && equals != std::string::npos) {
            result.error = Tr::tr("选项“%1”不需要参数").arg(Local(word));
        } else if (pOption->valueName && equals != std::string::npos) {
            result.options[pOption->name] = arg.substr(equals + 1);
        } else if (pOption->valueName) {
            if (i + 1 < args.size())
                result.options[pOption->name] = args[++i];
            else
                result.error = Tr::tr("选项“%1”需要一个参数").arg(Local(word));
        } else {
            result.options[pOption->name] = std::string();
        }
    }
    if (result.error.isEmpty() && files.size() > 1)
        result.error = Tr::tr("只能打开一个文件：“%1”多余").arg(Local(files[1]));
    if (!files.empty())
        result.fileName = files.front();
    return result;
}

QString CommandLineUsage()
{
    return Tr::tr("用法：tilmak [选项]... [文件]");
}

QString CommandLineHelp()
{
    QString text = CommandLineUsage() + QLatin1Char('\n');
    text += Tr::tr("从另一个程序中分屏抓取比屏幕大得多的地图，拼成一幅图并保存为 TIFF 文件。") + QLatin1Char('\n');
    text += Tr::tr("给出文件时，以该文件名打开文档。") + QStringLiteral("\n\n");
    for (const CommandLineOption& option : kCommandLineOptions) {
        QString names = option.shortName
                            ? QStringLiteral("%1, %2").arg(QLatin1String(option.shortName), QLatin1String(option.name))
                            : QStringLiteral("    %1").arg(QLatin1String(option.name));
        if (option.valueName)
            names += QLatin1Char(' ') + QLatin1String(option.valueName);
        text += QStringLiteral("  %1  %2\n").arg(names.leftJustified(24), Tr::tr(option.help));
    }
    return text;
}

QString CommandLineVersion()
{
    return QStringLiteral("tilmak (Tilmak) %1\n").arg(QLatin1String(kTilmakVersion));
}
