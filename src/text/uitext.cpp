#include "text/uitext.h"

namespace {

TextTranslator g_translator = nullptr;

} // namespace

void SetTextTranslator(TextTranslator translator)
{
    g_translator = translator;
}

std::string TrText(const char* text)
{
    return g_translator ? g_translator(text) : std::string(text);
}

std::string ArgText(std::string text, const std::string& arg)
{
    for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + arg.size()))
        text.replace(at, 2, arg);
    return text;
}
