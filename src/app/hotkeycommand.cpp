#include "app/hotkeycommand.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <QCoreApplication>

#include "framework/uilanguage.h"
#include "platform/hotkeyforward.h"

std::optional<int> ForwardHotKeyFromCommandLine(int argc, char** argv)
{
    constexpr const char* kOption = "--hotkey";
    const std::size_t optionLength = std::strlen(kOption);
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strncmp(argument, kOption, optionLength) != 0)
            continue;
        std::string name;
        if (argument[optionLength] == '=')
            name = argument + optionLength + 1;
        else if (argument[optionLength] == '\0' && i + 1 < argc)
            name = argv[i + 1];
        else if (argument[optionLength] != '\0')
            continue; // another option that starts alike
        // No window: only the interface's language, for the messages.
        QCoreApplication app(argc, argv);
        InstallUiLanguage(UiLanguageFromEnvironment());
        std::string message;
        const ForwardResult result = ForwardHotKey(HotKeyForwardSocketPath(), name, &message);
        if (!message.empty())
            std::fprintf(stderr, "tilmak: %s\n", message.c_str());
        switch (result) {
        case ForwardResult::Delivered:
            return 0;
        case ForwardResult::NotRunning:
            return 1;
        case ForwardResult::UnknownName:
            return 2;
        }
    }
    return std::nullopt;
}
