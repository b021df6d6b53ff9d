/*
 * Checks properties of the configuration reader that must hold for any input bytes. Check parses
 * the bytes twice: ProfileDocument reads the text from DecodeConfigBytes, and CIniFile::FromBytes
 * reads the raw bytes. It then checks CIniFile's SectionExists, ReadString and LastCount against
 * the sections and entries ProfileDocument found. Finally it runs ReadSupportConfig end to end,
 * with the parsed section names as adapter keys and a back-end callback that alternates success
 * and failure. The result is an empty string when every property holds, otherwise a short text
 * naming the first one that failed.
 */
#pragma once
// Properties that must hold for any bytes read as a configuration file. Shared by the
// libFuzzer target and the bounded random-input test. Returns an empty text when all
// hold, else a description of the first violation.

#include <cstdint>
#include <string>

#include "adapters/IniFile.h"
#include "adapters/ProfileDocument.h"
#include "adapters/SupportConfig.h"
#include "adapters/TextDecoding.h"
#include "adapters/TextHelpers.h"

namespace ini_invariants {

// Flips only the ASCII letters and leaves every other character as it is, so a lookup can be
// repeated in the opposite case; for example "10de_Ab" becomes "10DE_aB".
inline std::wstring SwapAsciiCase(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - 32);
        } else if (c >= L'A' && c <= L'Z') {
            c = static_cast<wchar_t>(c + 32);
        }
    }
    return out;
}

// True when text begins with prefix; an empty prefix matches any text.
inline bool IsPrefixOf(const std::wstring& prefix, const std::wstring& text)
{
    return text.compare(0, prefix.size(), prefix) == 0 && prefix.size() <= text.size();
}

inline std::string Check(const std::string& bytes)
{
    // Both parsers get the same bytes, but each decodes them on its own path, so a decoding or
    // parsing disagreement between them shows up in the checks below.
    const ProfileDocument document(DecodeConfigBytes(bytes).text);
    CIniFile ini = CIniFile::FromBytes(bytes);

    for (const ProfileDocument::Section& section : document.Sections()) {
        const bool exists = ini.SectionExists(section.name);
        // After SectionExists, LastCount is the number of key-name characters gathered. It must
        // fit the key-name buffer less one character, and it must be positive exactly when the
        // section exists.
        const int32_t count = ini.LastCount();
        if (count < 0 || count > static_cast<int32_t>(CIniFile::kKeyNameBufferChars) - 1) {
            return "key-name count outside the buffer";
        }
        if (exists != (count > 0)) {
            return "SectionExists disagrees with its count";
        }
        if (ini.SectionExists(SwapAsciiCase(section.name)) != exists) {
            return "section lookup depends on case";
        }
        // FindSection gives the first section of a name, so for a repeated name it returns an
        // earlier section than the one being walked.
        const ProfileDocument::Section* first = document.FindSection(section.name);
        if (first == nullptr) {
            return "a parsed section cannot be found";
        }
        // Nameless "=value" entries do not count. CIniFile must report the section as existing
        // only when its first occurrence has an entry with a non-empty name.
        bool hasNamedKey = false;
        for (const ProfileDocument::Entry& entry : first->entries) {
            hasNamedKey = hasNamedKey || !entry.name.empty();
        }
        if (exists != hasNamedKey) {
            return "SectionExists disagrees with the section's keys";
        }
        if (first != &section) {
            continue;  // a later section of the same name is never read
        }
        for (const ProfileDocument::Entry& entry : section.entries) {
            // Each value read must have LastCount equal to its UTF-16 length and must stay within
            // the value buffer less one character.
            const std::wstring value = ini.ReadString(section.name, entry.name);
            if (ini.LastCount() != static_cast<int32_t>(Utf16Length(value))) {
                return "value count differs from the value";
            }
            if (Utf16Length(value) > CIniFile::kValueBufferChars - 1) {
                return "value longer than its buffer";
            }
            const std::wstring* raw = document.FindValue(section.name, entry.name);
            if (raw == nullptr) {
                return "a parsed key cannot be found";
            }
            // The value must be a prefix of the raw text in the file. When the raw text has at
            // least two characters, a prefix of the raw text after its first character also
            // passes, which covers a stripped opening quote followed by a cut to the buffer
            // length.
            const bool unquoted = raw->size() >= 2 && IsPrefixOf(value, raw->substr(1));
            if (!IsPrefixOf(value, *raw) && !unquoted) {
                return "value is not taken from the file";
            }
            if (ini.ReadString(SwapAsciiCase(section.name), SwapAsciiCase(entry.name)) != value) {
                return "key lookup depends on case";
            }
        }
    }

    // The whole reader on these bytes, with the sections as adapter keys and a VBIOS
    // text taken from the file itself.
    ControllerState state;
    AdapterTable table;
    // Section names fill the adapter key slots in parse order until the slots run out; any later
    // sections stay unkeyed.
    int32_t slot = 0;
    for (const ProfileDocument::Section& section : document.Sections()) {
        if (slot == kMaxAdapterSlots) {
            break;
        }
        state.m_strAdapterKey[static_cast<std::size_t>(slot++)] = section.name;
    }
    table.adapterCount = slot;
    // The VBIOS text is the last entry value of the last section, or empty when there is no
    // section or that section has no entries. This lets part-number matching hit text taken from
    // the file.
    const std::wstring vbios = document.Sections().empty() || document.Sections().back().entries.empty()
                                   ? std::wstring()
                                   : document.Sections().back().entries.back().value;
    // The callback succeeds on odd-numbered calls and fails on even ones, so a single run can take
    // both the success and the failure path of the back end.
    int initCalls = 0;
    const int32_t result = ReadSupportConfig(state, table, ini, [&](const std::wstring&) {
        ++initCalls;
        table.VbiosText = vbios;
        return initCalls % 2 == 1;
    });
    if (result != 0 && result != 1) {
        return "reader result is not 0 or 1";
    }
    if (state.m_nBackendAdapterCount < 0 || state.m_nBackendAdapterCount > kMaxAdapterSlots) {
        return "configured more slots than exist";
    }
    // A successful read must leave vendorName as one of the three names the reader chooses from.
    if (result == 1 && table.vendorName != L"AMD" && table.vendorName != L"NVIDIA" &&
        table.vendorName != L"Other") {
        return "unknown vendor name";
    }
    return std::string();
}

}  // namespace ini_invariants
