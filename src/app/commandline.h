// The program's command line, read the way GNU programs read theirs: long options ("--help"),
// their short forms ("-h"), a value after the option or joined with '=' ("--name VALUE",
// "--name=VALUE"), "--" ending the options, and at most one file name to open as the document.
// The user interface toolkit's own options (-display, -platform, ...) pass through to it. Every
// option of the program is one entry of kCommandLineOptions; the help text is made from the table.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <QString>

struct CommandLineOption {
    const char* name;      // "--help"
    const char* shortName; // "-h", or null
    const char* valueName; // what the option takes ("NAME"), or null for an option without value
    const char* help;      // one line of help, marked for translation
};

extern const std::vector<CommandLineOption> kCommandLineOptions;

struct ParsedCommandLine {
    std::map<std::string, std::string> options; // by long name; "" for an option without value
    std::string fileName;                       // empty: a new document
    std::vector<std::string> toolkitArguments;  // for the user interface toolkit, in their order
    QString error;                              // not empty: the command line is refused
    bool Has(const char* name) const { return options.count(name) != 0; }
};

// args are the arguments after the program's name; options is the program's table (another only
// in tests).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args,
                                   const std::vector<CommandLineOption>& options = kCommandLineOptions);

// "用法：tilmak [选项]... [文件]", in the interface's language.
QString CommandLineUsage();
// The usage line, what the program does, and every option with its help.
QString CommandLineHelp();
// The program's name and version, then its copyright, as GNU programs print it.
QString CommandLineVersion();

// The program's version, as the about box and the package carry it.
extern const char kTilmakVersion[];
