/*
 * Parses profile text line by line into sections that hold their key entries in file order. A
 * nameless first section takes the keys before any header. Lookups walk the sections and entries
 * linearly, compare without regard to case and return the first match.
 */
#include "adapters/ProfileDocument.h"

#include <string_view>
#include <utility>

#include "adapters/TextHelpers.h"

namespace {

// Profile files also count Ctrl-Z, the old end-of-file mark, as a blank.
bool IsProfileBlank(wchar_t c)
{
    return IsBlank(c) || c == 0x1A;
}

bool IsLineEnd(wchar_t c)
{
    return c == L'\n' || c == L'\r' || c == L'\0';
}

}  // namespace

ProfileDocument::ProfileDocument(const std::wstring& text)
{
    // Keys before the first section header belong to a section without a name.
    m_sections.push_back(Section{});
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = begin;
        while (end < text.size() && !IsLineEnd(text[end])) {
            ++end;
        }
        ParseLine(text, begin, end);
        // Adding one steps over a single terminator, so a CR LF pair yields an empty line between
        // the two characters, which ParseLine drops.
        begin = end + 1;
    }
}

void ProfileDocument::ParseLine(const std::wstring& text, std::size_t begin, std::size_t end)
{
    while (begin < end && IsProfileBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsProfileBlank(text[end - 1])) {
        --end;
    }
    // Searches stay inside the line: searching the whole text from here would make a
    // large file of short lines take quadratic time.
    const std::wstring_view line(text.data() + begin, end - begin);
    if (line.empty() || line.front() == L';') {
        return;
    }
    if (line.front() == L'[') {
        // rfind takes the last ']', so "[a]b]" names the section "a]b" and any text after that
        // bracket is dropped; a '[' without any ']' falls through and is read as a key line.
        const std::size_t close = line.rfind(L']');
        if (close != std::wstring_view::npos && close > 0) {
            m_sections.push_back(Section{std::wstring(line.substr(1, close - 1)), {}});
            return;
        }
    }
    Entry entry;
    std::size_t nameEnd = line.size();
    // Only the first '=' splits, so "a=b=c" gives name "a" and value "b=c"; the value's end was
    // already trimmed along with the line.
    const std::size_t equals = line.find(L'=');
    if (equals != std::wstring_view::npos) {
        nameEnd = equals;
        std::size_t valueBegin = equals + 1;
        while (valueBegin < line.size() && IsProfileBlank(line[valueBegin])) {
            ++valueBegin;
        }
        entry.value = std::wstring(line.substr(valueBegin));
    }
    while (nameEnd > 0 && IsProfileBlank(line[nameEnd - 1])) {
        --nameEnd;
    }
    entry.name = std::wstring(line.substr(0, nameEnd));
    // Entries go to the most recent section, or the nameless one before any header; duplicate
    // names are all kept and lookups see the first.
    m_sections.back().entries.push_back(std::move(entry));
}

const ProfileDocument::Section* ProfileDocument::FindSection(const std::wstring& name) const
{
    for (const Section& section : m_sections) {
        if (EqualsNoCase(section.name, name)) {
            return &section;
        }
    }
    return nullptr;
}

const std::wstring* ProfileDocument::FindValue(const std::wstring& section,
                                               const std::wstring& key) const
{
    const Section* found = FindSection(section);
    if (found == nullptr) {
        return nullptr;
    }
    for (const Entry& entry : found->entries) {
        if (EqualsNoCase(entry.name, key)) {
            return &entry.value;
        }
    }
    return nullptr;
}
