#pragma once
// Small helpers over the registry functions. Failures are swallowed here, by design:
// reads fall back to the caller's default, writes are skipped.

#include <windows.h>

#include <string>

#include "controls/UniqueHandle.h"

// Largest string value ReadRegistryString accepts, in bytes (terminator included).
constexpr DWORD kRegistryStringLimitBytes = 5001;

// The value as a 32-bit number, or `defaultValue` when the key or value is missing or
// the stored data does not fit in four bytes. The stored type is not checked.
DWORD ReadRegistryDword(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                        DWORD defaultValue);

// Writes a REG_DWORD; opens the key for setting values, or creates it when that fails.
void WriteRegistryDword(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                        DWORD value);

// The value's text up to its first NUL, or `defaultText` when the key or value is
// missing or the data is larger than kRegistryStringLimitBytes.
std::wstring ReadRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                                const std::wstring& defaultText);
