#include "adapters/IniFile.h"

#include <utility>

#include "adapters/FileBytes.h"
#include "adapters/TextDecoding.h"
#include "adapters/TextHelpers.h"

namespace {

std::wstring WithoutEnclosingQuotes(const std::wstring& value)
{
    if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

CIniFile::CIniFile(std::wstring path) : m_strPath(std::move(path))
{
    std::string bytes;
    // A file that cannot be read counts as empty; the bytes are then empty as well.
    const bool truncated = ReadFileBounded(m_strPath, kMaxFileBytes, bytes) == FileReadResult::Truncated;
    m_document = Parse(bytes, truncated);
}

CIniFile CIniFile::FromBytes(const std::string& bytes)
{
    CIniFile file;
    const bool truncated = bytes.size() > kMaxFileBytes;
    file.m_document = Parse(truncated ? bytes.substr(0, kMaxFileBytes) : bytes, truncated);
    return file;
}

ProfileDocument CIniFile::Parse(const std::string& bytes, bool truncated)
{
    // Of a file cut at the bound only the lines read whole count.
    return ProfileDocument(DecodeConfigBytes(truncated ? WholeLines(bytes) : bytes).text);
}

bool CIniFile::SectionExists(const std::wstring& section)
{
    // Key names one after another, each with its NUL, and a final NUL: when they do
    // not fit, the list is cut and the count is the buffer's size less two.
    std::size_t listLength = 0;
    if (const ProfileDocument::Section* found = m_document.FindSection(section)) {
        for (const ProfileDocument::Entry& entry : found->entries) {
            if (entry.name.empty()) {
                continue;  // a line "=value" has no name to list
            }
            listLength += Utf16Length(entry.name) + 1;
            if (listLength + 1 > kKeyNameBufferChars) {
                listLength = kKeyNameBufferChars - 2;
                break;
            }
        }
    }
    m_nLastCount = static_cast<int32_t>(listLength);
    return m_nLastCount > 0;
}

std::wstring CIniFile::ReadString(const std::wstring& section, const std::wstring& key)
{
    std::wstring value;
    if (const std::wstring* found = m_document.FindValue(section, key)) {
        value = TruncateUtf16(WithoutEnclosingQuotes(*found), kValueBufferChars - 1);
    }
    m_nLastCount = static_cast<int32_t>(Utf16Length(value));
    return value;
}
