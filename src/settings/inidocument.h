// IniDocument: the text of one settings file, parsed once, for a load that reads many keys and a
// save that writes many. Find answers as IniFindValue does on the text. Set changes the text
// exactly as IniSetValue would, call after call, but only records the change: Text() applies all
// of them in one pass. So reading or writing n keys of a large file costs one parse and one copy
// of it, not n of each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/iniparse.h"

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string content);

    // The value of key in section; false when the section or the key is missing.
    bool Find(std::string_view section, std::string_view key, std::string_view& value) const;
    // Sets key in section to value; false, changing nothing, when IniCanStore refuses the texts.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    bool IsChanged() const { return m_bChanged; }
    // The text with every Set so far applied.
    std::string Text() const;

private:
    // A key of the file (the first of its name in the first section of its name).
    struct FileKey {
        std::size_t valueStart = 0; // what a new value replaces: valueStart up to lineEnd
        std::size_t lineEnd = 0;
        std::size_t valuePos = 0; // the value as read, trimmed
        std::size_t valueLen = 0;
        bool bReplaced = false;
        std::string newValue; // replaces valueStart..lineEnd once bReplaced
    };
    // A key line that Set adds: head is the key, '=' and any blanks a value put before itself
    // that a later value keeps (a replacement starts after the blanks, as in the file).
    struct AddedKey {
        std::string head;
        std::string value;
    };
    struct Section {
        bool bInFile = false;
        std::string name; // as first given to Set, for a section that Set adds
        ini::Line anchor; // in the file: the header or the last key line; added keys follow it
        std::unordered_map<std::string, std::size_t> fileKeys;  // lower-case name -> m_fileKeys
        std::unordered_map<std::string, std::size_t> addedKeys; // lower-case name -> added
        std::vector<AddedKey> added;
    };

    const Section* FindSection(std::string_view section) const;

    std::string m_content;
    std::string m_eol;
    std::vector<Section> m_sections;                             // the file's, in order, then the added ones
    std::unordered_map<std::string, std::size_t> m_sectionIndex; // lower-case name -> m_sections
    std::vector<FileKey> m_fileKeys;
    bool m_bChanged = false;
};
