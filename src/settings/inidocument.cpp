#include "settings/inidocument.h"

#include <algorithm>

#include "settings/inistore.h"

using namespace ini;

namespace {

std::string LowerName(std::string_view name)
{
    name = Trim(name);
    std::string lower(name.size(), '\0');
    std::transform(name.begin(), name.end(), lower.begin(), Lower);
    return lower;
}

std::string_view LeadingBlanks(std::string_view s)
{
    const std::size_t text = s.find_first_not_of(" \t");
    return text == std::string_view::npos ? s : s.substr(0, text);
}

// A value set again replaces only what follows the blanks the previous value began with, as a
// replacement in the file starts after the blanks that follow '='.
std::string ReplacedValue(std::string_view previous, std::string_view value)
{
    std::string text(LeadingBlanks(previous));
    text.append(value);
    return text;
}

} // namespace

IniDocument::IniDocument(std::string content) : m_content(std::move(content)), m_eol(LineEnd(m_content))
{
    const std::string_view text = m_content;
    std::size_t current = m_sections.size(); // none: outside any first section of its name
    for (std::size_t pos = 0; pos < text.size();) {
        const Line line = LineAt(text, pos);
        const Parsed p = ParseLine(text, line);
        if (p.kind == Kind::Section) {
            const auto [it, bNew] = m_sectionIndex.try_emplace(LowerName(p.name), m_sections.size());
            current = bNew ? it->second : static_cast<std::size_t>(-1);
            if (bNew) {
                Section section;
                section.bInFile = true;
                section.anchor = line;
                m_sections.push_back(std::move(section));
            }
        } else if (p.kind == Kind::Key && current < m_sections.size()) {
            Section& section = m_sections[current];
            section.anchor = line;
            if (section.fileKeys.try_emplace(LowerName(p.name), m_fileKeys.size()).second) {
                FileKey key;
                key.valueStart = p.valueStart;
                key.lineEnd = line.end;
                key.valuePos = static_cast<std::size_t>(p.value.data() - text.data());
                key.valueLen = p.value.size();
                m_fileKeys.push_back(std::move(key));
            }
        }
        pos = line.next;
    }
}

const IniDocument::Section* IniDocument::FindSection(std::string_view section) const
{
    const auto it = m_sectionIndex.find(LowerName(section));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

bool IniDocument::Find(std::string_view section, std::string_view key, std::string_view& value) const
{
    const Section* pSection = FindSection(section);
    if (!pSection)
        return false;
    const std::string name = LowerName(key);
    if (const auto it = pSection->fileKeys.find(name); it != pSection->fileKeys.end()) {
        const FileKey& k = m_fileKeys[it->second];
        value = k.bReplaced ? Trim(k.newValue) : std::string_view(m_content).substr(k.valuePos, k.valueLen);
        return true;
    }
    if (const auto it = pSection->addedKeys.find(name); it != pSection->addedKeys.end()) {
        value = Trim(pSection->added[it->second].value);
        return true;
    }
    return false;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value)
{
    if (!IniCanStore(section, key, value))
        return false;
    m_bChanged = true;
    const auto [it, bNew] = m_sectionIndex.try_emplace(LowerName(section), m_sections.size());
    if (bNew) {
        Section added;
        added.name = section;
        m_sections.push_back(std::move(added));
    }
    Section& s = m_sections[it->second];
    const std::string name = LowerName(key);
    if (const auto k = s.fileKeys.find(name); k != s.fileKeys.end()) {
        FileKey& fileKey = m_fileKeys[k->second];
        fileKey.newValue = fileKey.bReplaced ? ReplacedValue(fileKey.newValue, value) : std::string(value);
        fileKey.bReplaced = true;
        return true;
    }
    if (const auto k = s.addedKeys.find(name); k != s.addedKeys.end()) {
        AddedKey& addedKey = s.added[k->second];
        addedKey.head.append(LeadingBlanks(addedKey.value));
        addedKey.value = value;
        return true;
    }
    s.addedKeys.emplace(name, s.added.size());
    s.added.push_back({std::string(key) + "=", std::string(value)});
    return true;
}

std::string IniDocument::Text() const
{
    if (!m_bChanged)
        return m_content;

    // Every edit of the file's own text, by position; at one position a replacement (which can
    // only end there, on an unterminated last line) comes before the lines inserted after it.
    struct Edit {
        std::size_t pos;
        std::size_t end;
        int order;
        const std::string* pReplacement;
        const Section* pSection;
    };
    std::vector<Edit> edits;
    for (const FileKey& k : m_fileKeys)
        if (k.bReplaced)
            edits.push_back({k.valueStart, k.lineEnd, 0, &k.newValue, nullptr});
    for (const Section& s : m_sections)
        if (s.bInFile && !s.added.empty())
            edits.push_back({s.anchor.next, s.anchor.next, 1, nullptr, &s});
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.pos != b.pos ? a.pos < b.pos : a.order < b.order; });

    auto appendKeys = [](std::string& out, const Section& s, std::string_view eol) {
        for (const AddedKey& k : s.added)
            out.append(k.head).append(k.value).append(eol);
    };

    std::string out;
    out.reserve(m_content.size() + 4096);
    std::size_t copied = 0;
    for (const Edit& e : edits) {
        out.append(m_content, copied, e.pos - copied);
        if (e.pReplacement) {
            out.append(*e.pReplacement);
        } else {
            // Added lines end as the line they follow does (a lone CR before that line's LF would
            // join the two); after an unterminated last line, as the file's first line does.
            const Line& anchor = e.pSection->anchor;
            std::string_view eol = std::string_view(m_content).substr(anchor.end, anchor.next - anchor.end);
            if (eol.empty()) {
                eol = m_eol;
                out.append(m_eol);
            }
            appendKeys(out, *e.pSection, eol);
        }
        copied = e.end;
    }
    out.append(m_content, copied, std::string::npos);

    bool bFirstNew = true;
    for (const Section& s : m_sections) {
        if (s.bInFile)
            continue;
        if (bFirstNew && !out.empty() && !EndsWithLineBreak(out))
            out.append(m_eol);
        bFirstNew = false;
        out.append("[").append(s.name).append("]").append(m_eol);
        appendKeys(out, s, m_eol);
    }
    return out;
}
