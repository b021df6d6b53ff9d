#pragma once
// The parsed form of an INI (profile) file: sections of key=value lines, looked up
// the way the Windows profile functions look them up.
//
// - Line ends are LF, CR or CR LF; a NUL character also ends a line.
// - A line whose first non-blank character is '[' and that holds a ']' starts a
//   section named by the characters between '[' and the last ']'.
// - Other non-empty lines are keys: the name before the first '=', the value after
//   it, both without surrounding blanks. A line without '=' is a key without value.
// - Lines starting with ';' are comments: they are no keys.
// - Section and key names match without regard to case; the first section of a name
//   and the first key of a name in it win.

#include <cstddef>
#include <string>
#include <vector>

class ProfileDocument {
public:
    struct Entry {
        std::wstring name;
        std::wstring value;
    };
    struct Section {
        std::wstring name;
        std::vector<Entry> entries;
    };

    ProfileDocument() = default;
    explicit ProfileDocument(const std::wstring& text);

    // The section of that name, or null.
    const Section* FindSection(const std::wstring& name) const;

    // The raw value of a key (trimmed, quotes still on), or null when there is none.
    const std::wstring* FindValue(const std::wstring& section, const std::wstring& key) const;

    const std::vector<Section>& Sections() const { return m_sections; }

private:
    void ParseLine(const std::wstring& text, std::size_t begin, std::size_t end);

    std::vector<Section> m_sections;
};
