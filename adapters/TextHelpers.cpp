/*
 * Wide-string helpers for parsing configuration text and for sizing text against UTF-16 buffers.
 * Trim, SplitFirst and LenientToInt share IsBlank's idea of white space. Utf16Length and
 * TruncateUtf16 count UTF-16 code units whichever width wchar_t has, with kWideIsUtf16 chosen at
 * compile time. AppendCodePoint and ToUtf8 convert between scalar values and wide text, and both
 * turn surrogates and values past U+10FFFF into U+FFFD.
 */
#include "adapters/TextHelpers.h"

#include <climits>
#include <cwchar>

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// When true, wchar_t is 16 bits, and characters past U+FFFF live in the text as surrogate pairs.
constexpr bool kWideIsUtf16 = WCHAR_MAX <= 0xFFFF;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 code units of one wide character: two for a character beyond U+FFFF, which
// only a 32-bit wchar_t can hold.
std::size_t Utf16UnitsOf(wchar_t c)
{
#if WCHAR_MAX > 0xFFFF
    // With a 32-bit wchar_t, one element past U+FFFF needs a pair. With a 16-bit wchar_t, each
    // surrogate counts once, so a pair still totals two.
    return static_cast<char32_t>(c) > 0xFFFF ? 2 : 1;
#else
    static_cast<void>(c);
    return 1;
#endif
}

wchar_t FoldCase(wchar_t c)
{
    // Folding goes to upper case: 'a'..'z' map to 'A'..'Z'.
    if (c >= L'a' && c <= L'z') {
        return static_cast<wchar_t>(c - (L'a' - L'A'));
    }
    // Latin-1 small letters à..þ except the division sign.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        // This subtracts 0x20, so 0xE9 folds to 0xC9. 0xFF has no Latin-1 capital and is returned
        // unchanged.
        return static_cast<wchar_t>(c - 0x20);
    }
    return c;
}

}  // namespace

bool IsBlank(wchar_t c)
{
    // Accepts space and the codes 0x09..0x0D: tab, LF, VT, FF and CR.
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

std::wstring Trim(const std::wstring& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // If every character is blank, `begin` reaches `end` and an empty text is returned.
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::wstring SplitFirst(std::wstring& text, const std::wstring& separator)
{
    std::wstring result;
    const std::size_t pos = text.find(separator);
    if (pos == std::wstring::npos) {
        result = text;
    } else {
        result = text.substr(0, pos);
        // The separator itself is erased along with the part before it. Splitting "key = value" on
        // "=" returns "key " and leaves "value".
        text.erase(0, pos + separator.size());
    }
    text = Trim(text);
    return result;
}

int32_t LenientToInt(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    // Accumulate as a magnitude in 64 bits and stop growing once past the range.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // Once the magnitude passes the limit it stops growing, so even a very long run of digits
        // cannot overflow 64 bits. For example, "99999999999" gives INT32_MAX, and "-99999999999"
        // gives INT32_MIN.
        if (magnitude <= limit) {
            magnitude = magnitude * 10 + (text[i] - L'0');
        }
    }
    if (magnitude > limit) {
        magnitude = limit;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::wstring Head(const std::wstring& text, std::size_t count)
{
    // A count equal to the size also returns the whole text, through substr.
    return text.size() < count ? text : text.substr(0, count);
}

std::wstring Tail(const std::wstring& text, std::size_t count)
{
    return text.size() < count ? text : text.substr(text.size() - count);
}

std::wstring ClampedSubstr(const std::wstring& text, std::size_t start, std::size_t length)
{
    if (start >= text.size()) {
        return std::wstring();
    }
    // Here substr itself shortens a length that runs past the end.
    return text.substr(start, length);
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b)
{
    // Folding never changes the length, so texts of different lengths can never match.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
    }
    return true;
}

std::size_t Utf16Length(const std::wstring& text)
{
    std::size_t units = 0;
    for (wchar_t c : text) {
        units += Utf16UnitsOf(c);
    }
    return units;
}

std::wstring TruncateUtf16(const std::wstring& text, std::size_t maxUnits)
{
    std::size_t units = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char32_t c = static_cast<char32_t>(text[i]);
        std::size_t width = Utf16UnitsOf(text[i]);
        // With a 16-bit wchar_t, a high surrogate followed by a low one is treated as one two-unit
        // step. The loop then stops before the pair rather than keeping half of it.
        if (kWideIsUtf16 && IsHighSurrogate(c) && i + 1 < text.size() &&
            IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
            width = 2;  // keep the pair together
        }
        if (units + width > maxUnits) {
            break;
        }
        units += width;
        if (width == 2 && kWideIsUtf16) {
            // This skips the low surrogate already counted. With a 32-bit wchar_t, a width of 2 is
            // a single element and nothing is skipped.
            ++i;
        }
    }
    // At this point `i` is the number of elements kept. A `maxUnits` of 0 gives an empty text.
    return text.substr(0, i);
}

void AppendCodePoint(std::wstring& out, char32_t codePoint)
{
    // Out-of-range values and surrogates become U+FFFD, so the output never holds a lone surrogate
    // that this function wrote.
    if (codePoint > 0x10FFFF || IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
        codePoint = kReplacement;
    }
    if (kWideIsUtf16 && codePoint > 0xFFFF) {
        // Worked example: 0x1F600 - 0x10000 = 0xF600, which gives units 0xD83D and 0xDE00.
        const char32_t v = codePoint - 0x10000;
        out.push_back(static_cast<wchar_t>(0xD800 + (v >> 10)));
        out.push_back(static_cast<wchar_t>(0xDC00 + (v & 0x3FF)));
    } else {
        out.push_back(static_cast<wchar_t>(codePoint));
    }
}

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // With a 16-bit wchar_t, a valid pair is joined back into one code point before encoding.
        // A surrogate without its partner falls to the replacement branch.
        if (kWideIsUtf16 && IsHighSurrogate(c) && i + 1 < text.size() &&
            IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c) || c > 0x10FFFF) {
            c = kReplacement;
        }
        // The number of bytes follows the code point's range: 1 below 0x80, 2 below 0x800, 3 below
        // 0x10000, and 4 up to 0x10FFFF. For example, 0xE9 becomes C3 A9.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
