// User-visible texts in code that does not use Qt.
//
// The interface's own language is Chinese: every text is written in Chinese in the source and
// marked so lupdate lists it for translation under the context "Tr":
//   - QT_TRANSLATE_NOOP("Tr", "中文") marks a text that stays a plain `const char*` here and is
//     translated where the Qt layer shows it (Tr::tr(text), framework/uilanguage.h);
//   - TrText(QT_TRANSLATE_NOOP("Tr", "中文")) gives the text in the interface's language at once,
//     for messages composed here.
// The marker is Qt's own, defined here identically, so a file may see both definitions.
#pragma once

#include <string>

#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

// Translates a marked text; the Qt layer installs it with the interface's language.
using TextTranslator = std::string (*)(const char* text);

// Installs the translator (nullptr: none, the Chinese texts stay).
void SetTextTranslator(TextTranslator translator);

// The marked text in the interface's language: the Chinese text itself until a translator is
// installed.
std::string TrText(const char* text);

// The text with each %1 replaced by arg, as QString::arg does for one argument.
std::string ArgText(std::string text, const std::string& arg);
