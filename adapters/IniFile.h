#pragma once
// Reads the support configuration's INI file with the lookups the program relies on:
// sections and keys matched without regard to case, values trimmed, without
// enclosing quotes and cut to what a 255-character buffer holds, and a section
// counted as present only when it holds at least one key. Syntax details are in
// ProfileDocument.h, the accepted encodings in TextDecoding.h.

#include <cstddef>
#include <cstdint>
#include <string>

#include "adapters/ProfileDocument.h"

class CIniFile {
public:
    // Buffers of the lookups, in characters, terminating NULs included.
    static constexpr std::size_t kValueBufferChars = 255;
    static constexpr std::size_t kKeyNameBufferChars = 90;
    // Larger files are read only this far, up to the end of the last whole line: the
    // real file is a few kilobytes.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    // Reads the file once. A missing, unreadable or non-plain file reads as empty.
    explicit CIniFile(std::wstring path);

    // From bytes already in memory, as if they were the file's contents.
    static CIniFile FromBytes(const std::string& bytes);

    // True when the section holds at least one key.
    bool SectionExists(const std::wstring& section);

    // The key's value, or the empty text.
    std::wstring ReadString(const std::wstring& section, const std::wstring& key);

    // Characters returned by the last lookup, counted as the wide-character buffer
    // would hold them: the value's length for ReadString; for SectionExists the
    // length of the NUL-separated key-name list, which stops at the buffer's size
    // less two when the names do not fit.
    int32_t LastCount() const { return m_nLastCount; }

    const std::wstring& Path() const { return m_strPath; }

private:
    CIniFile() = default;
    static ProfileDocument Parse(const std::string& bytes, bool truncated);

    std::wstring m_strPath;
    ProfileDocument m_document;
    int32_t m_nLastCount = 0;
};
