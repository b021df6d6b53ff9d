/*
 * Tests the wide-string helpers for splitting off a leading field, lenient integer parsing,
 * trimming, clamped slicing, case-insensitive comparison, UTF-16 length and truncation, and UTF-8
 * encoding. Splitting and parsing run as parameterised tables; the rest are direct EXPECT_EQ
 * calls. The edge cases throughout are empty input, counts past the end of the text, and surrogate
 * pairs that must not be split.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "adapters/TextHelpers.h"

namespace {

// result is what SplitFirst returns; rest is what it must leave in its argument, which it changes
// in place.
struct SplitCase {
    const wchar_t* text;
    const wchar_t* separator;
    const wchar_t* result;
    const wchar_t* rest;
};

class SplitFirstTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFirstTest, ReturnsPartBeforeAndKeepsTrimmedRest)
{
    const SplitCase& c = GetParam();
    // A modifiable copy, since SplitFirst cuts the returned part and the separator from the text
    // it is given.
    std::wstring text = c.text;
    EXPECT_EQ(SplitFirst(text, c.separator), c.result);
    EXPECT_EQ(text, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitFirstTest,
    ::testing::Values(
        SplitCase{L"40/30;60/45", L"/", L"40", L"30;60/45"},
        // The result keeps its blanks; only the rest is trimmed.
        SplitCase{L" 40 / 30 ;x", L"/", L" 40 ", L"30 ;x"},
        // Without the separator the whole text comes back and stays (trimmed).
        SplitCase{L" 80 ", L";", L" 80 ", L"80"},
        SplitCase{L"113-A1;", L";", L"113-A1", L""},
        SplitCase{L";B", L";", L"", L"B"},
        SplitCase{L"", L";", L"", L""},
        SplitCase{L"a::b::c", L"::", L"a", L"b::c"}));

struct IntCase {
    const wchar_t* text;
    int32_t value;
};

class LenientToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(LenientToIntTest, ReadsLeadingDecimal)
{
    // PrintToString escapes the wide text, so a failure on control or non-ASCII input still shows
    // which row it was.
    EXPECT_EQ(LenientToInt(GetParam().text), GetParam().value) << "text: " << testing::PrintToString(std::wstring(GetParam().text));
}

// Parsing skips leading ASCII white space, takes at most one sign and stops at the first
// non-digit; with no digit the result is 0. Saturation means "2147483648", one past INT32_MAX,
// still yields INT32_MAX.
INSTANTIATE_TEST_SUITE_P(
    Cases, LenientToIntTest,
    ::testing::Values(
        IntCase{L"42", 42}, IntCase{L" \t\r\n\v\f42", 42}, IntCase{L"+7", 7}, IntCase{L"-13", -13},
        IntCase{L"12abc", 12}, IntCase{L"30;60", 30}, IntCase{L"00012", 12},
        IntCase{L"", 0}, IntCase{L"abc", 0}, IntCase{L"-", 0}, IntCase{L"- 5", 0}, IntCase{L"+-5", 0},
        IntCase{L"0x1F", 0}, IntCase{L"\u0663", 0},  // only ASCII digits count
        IntCase{L"2147483647", INT32_MAX}, IntCase{L"-2147483648", INT32_MIN},
        // Past the range the value saturates instead of wrapping.
        IntCase{L"2147483648", INT32_MAX}, IntCase{L"-2147483649", INT32_MIN},
        IntCase{L"99999999999999999999999999999", INT32_MAX},
        IntCase{L"-99999999999999999999999999999x", INT32_MIN}));

TEST(TextHelpersTest, TrimRemovesBlanksAtBothEndsOnly)
{
    EXPECT_EQ(Trim(L" \t\r\n\v\fa b\t "), L"a b");
    EXPECT_EQ(Trim(L"   "), L"");
    EXPECT_EQ(Trim(L""), L"");
    EXPECT_EQ(Trim(L"\u00A0x"), L"\u00A0x");  // no-break space is not white space here
}

TEST(TextHelpersTest, HeadTailAndClampedSubstrNeverRunPastTheText)
{
    EXPECT_EQ(Head(L"113-XYZ-B1", 2), L"11");
    EXPECT_EQ(Tail(L"113-XYZ-B1", 2), L"B1");
    EXPECT_EQ(Head(L"1", 2), L"1");
    EXPECT_EQ(Tail(L"1", 2), L"1");
    EXPECT_EQ(Tail(L"", 2), L"");
    // Start 4 of a 6-character text leaves only 2 characters, so a count of 4 is cut to "ef"; a
    // start at or past the end gives an empty string.
    EXPECT_EQ(ClampedSubstr(L"abcdef", 4, 4), L"ef");
    EXPECT_EQ(ClampedSubstr(L"abcdef", 6, 4), L"");
    EXPECT_EQ(ClampedSubstr(L"abcdef", 100, 4), L"");
}

TEST(TextHelpersTest, EqualsNoCaseFoldsAsciiAndLatin1Only)
{
    EXPECT_TRUE(EqualsNoCase(L"10de_1b80_11aa_10de", L"10DE_1B80_11AA_10DE"));
    EXPECT_TRUE(EqualsNoCase(L"gr\u00FC\u00DFe", L"GR\u00DC\u00DFE"));
    // These two signs differ by 0x20 like Latin-1 case pairs but are not letters, so folding must
    // not pair them; the '[' and '{' row checks the same for ASCII.
    EXPECT_FALSE(EqualsNoCase(L"\u00F7", L"\u00D7"));  // division and multiplication signs
    EXPECT_FALSE(EqualsNoCase(L"PN", L"PN "));
    EXPECT_FALSE(EqualsNoCase(L"[", L"{"));
}

TEST(TextHelpersTest, TruncateUtf16CountsUnitsAndKeepsSurrogatePairsWhole)
{
    // 253 single units plus one surrogate pair gives 255 UTF-16 units.
    std::wstring text(253, L'a');
    AppendCodePoint(text, 0x1F600);
    EXPECT_EQ(Utf16Length(text), 255u);
    // 254 units would split the pair: the character is dropped as a whole.
    EXPECT_EQ(TruncateUtf16(text, 254), std::wstring(253, L'a'));
    EXPECT_EQ(TruncateUtf16(text, 255), text);
    EXPECT_EQ(TruncateUtf16(L"abc", 0), L"");
    EXPECT_EQ(TruncateUtf16(L"abc", 10), L"abc");
}

TEST(TextHelpersTest, ToUtf8EncodesEveryRange)
{
    std::wstring text = L"A\u00E9\u20AC";
    AppendCodePoint(text, 0x1F600);
    // One character of each UTF-8 length, from one byte to four.
    EXPECT_EQ(ToUtf8(text), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    std::wstring lone;
    AppendCodePoint(lone, 0xD800);  // a lone surrogate is not a character
    EXPECT_EQ(ToUtf8(lone), "\xEF\xBF\xBD");
}

}  // namespace
