#pragma once
// The portable core works on UTF-16 char16_t text; on Windows wchar_t is the same unit.

#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 code units");

inline std::u16string ToU16(std::wstring_view s)
{
    return std::u16string(s.begin(), s.end());
}

inline std::wstring ToWide(std::u16string_view s)
{
    return std::wstring(s.begin(), s.end());
}
