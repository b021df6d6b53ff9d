#pragma once
// Small text helpers shared by the configuration reader and the adapter keys. Texts
// are wide strings; lengths that must match what a Windows wide-character buffer
// holds are counted in UTF-16 code units on every platform.

#include <cstddef>
#include <cstdint>
#include <string>

// White space as the C library's wide classification knows it in the "C" locale.
bool IsBlank(wchar_t c);

// The text without white space at either end.
std::wstring Trim(const std::wstring& text);

// Cuts the text at the first occurrence of the separator. Returns the part before it
// and keeps only the part after it in `text`; without a separator, returns the whole
// text and leaves `text` as it is. Either way `text` is then trimmed; the returned
// part is not.
std::wstring SplitFirst(std::wstring& text, const std::wstring& separator);

// Reads a decimal integer the lenient way: leading white space skipped, an optional
// sign, digits up to the first non-digit, 0 when there is no digit. Values beyond the
// 32-bit range saturate instead of wrapping.
int32_t LenientToInt(const std::wstring& text);

// The first / last `count` characters, or the whole text when it is shorter.
std::wstring Head(const std::wstring& text, std::size_t count);
std::wstring Tail(const std::wstring& text, std::size_t count);

// Substring that never throws: a start at or past the end gives an empty text, a
// length running past the end gives what remains.
std::wstring ClampedSubstr(const std::wstring& text, std::size_t start, std::size_t length);

// Equality ignoring the case of ASCII and Latin-1 letters.
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

// Length in UTF-16 code units (a character beyond U+FFFF counts twice).
std::size_t Utf16Length(const std::wstring& text);

// The longest prefix of at most `maxUnits` UTF-16 code units that does not split a
// surrogate pair.
std::wstring TruncateUtf16(const std::wstring& text, std::size_t maxUnits);

// Appends one Unicode scalar value, as a surrogate pair where wchar_t is 16 bits.
void AppendCodePoint(std::wstring& out, char32_t codePoint);

// UTF-8 form of a wide text (lone surrogates become U+FFFD).
std::string ToUtf8(const std::wstring& text);
