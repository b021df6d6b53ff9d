#include "adapters/ProfileDocument.h"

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
    if (begin == end || text[begin] == L';') {
        return;
    }
    if (text[begin] == L'[') {
        const std::size_t close = text.rfind(L']', end - 1);
        if (close != std::wstring::npos && close > begin) {
            m_sections.push_back(Section{text.substr(begin + 1, close - begin - 1), {}});
            return;
        }
    }
    Entry entry;
    std::size_t nameEnd = end;
    const std::size_t equals = text.find(L'=', begin);
    if (equals != std::wstring::npos && equals < end) {
        nameEnd = equals;
        std::size_t valueBegin = equals + 1;
        while (valueBegin < end && IsProfileBlank(text[valueBegin])) {
            ++valueBegin;
        }
        entry.value = text.substr(valueBegin, end - valueBegin);
    }
    while (nameEnd > begin && IsProfileBlank(text[nameEnd - 1])) {
        --nameEnd;
    }
    entry.name = text.substr(begin, nameEnd - begin);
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
