/*
 * Table-driven tests hand raw file bytes to DecodeConfigBytes and check both the encoding it
 * reports and the wide text it yields, then hand bytes to WholeLines and check the prefix it
 * keeps. The decoding cases cover each byte-order mark, the fallback to Windows-1252 when unmarked
 * bytes are not valid UTF-8, and the replacement character for broken input once a mark has fixed
 * the encoding. Each case's name becomes its gtest parameter name, so names must stay unique
 * identifiers.
 */
#include <gtest/gtest.h>

#include <string>

#include "adapters/TextDecoding.h"
#include "adapters/TextHelpers.h"

namespace {

// One decoding case: the input bytes, the wide text expected out and the encoding expected to be
// detected.
struct DecodeCase {
    const char* name;
    std::string bytes;
    std::wstring text;
    TextEncoding encoding;
};

// Takes the prefix by value and appends through AppendCodePoint, so an expected string can hold a
// character above U+FFFF in the same form that helper writes.
std::wstring WithAstral(std::wstring prefix, char32_t codePoint)
{
    AppendCodePoint(prefix, codePoint);
    return prefix;
}

class DecodeConfigBytesTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeConfigBytesTest, DetectsEncodingAndDecodes)
{
    const DecodeCase& c = GetParam();
    const DecodedText decoded = DecodeConfigBytes(c.bytes);
    EXPECT_EQ(decoded.encoding, c.encoding);
    EXPECT_EQ(decoded.text, c.text);
}

// The explicit length of 22 is needed because the data holds zero bytes, which would end a plain C
// string early: 2 mark bytes, 8 two-byte units, then 4 bytes of a surrogate pair that the expected
// text gives as U+1F600.
const std::string kUtf16LeSection("\xFF\xFE[\0S\0]\0\r\0\n\0N\0=\0\xFC\0\x3D\xD8\x00\xDE", 22);

// The lambda makes each case's name its parameter name, so a failure names the case. The
// Windows-1252 rows also show bytes such as 0x81 coming through as the same code unit, and a
// rejected UTF-8 form turning the whole input into Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeConfigBytesTest,
    ::testing::Values(
        DecodeCase{"Empty", "", L"", TextEncoding::Utf8},
        DecodeCase{"Ascii", "[S]\r\nk=v", L"[S]\r\nk=v", TextEncoding::Utf8},
        DecodeCase{"Utf8", "N=Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", L"N=Gr\u00FC\u00DFe \u20AC", TextEncoding::Utf8},
        DecodeCase{"Utf8Bom", "\xEF\xBB\xBFN=\xC3\xBC", L"N=\u00FC", TextEncoding::Utf8Bom},
        // With a BOM the file is UTF-8 even where a sequence is broken.
        DecodeCase{"Utf8BomBroken", "\xEF\xBB\xBF" "a\xC3", L"a\uFFFD", TextEncoding::Utf8Bom},
        DecodeCase{"Utf16LeBom", kUtf16LeSection, WithAstral(L"[S]\r\nN=\u00FC", 0x1F600), TextEncoding::Utf16LeBom},
        DecodeCase{"Utf16LeOddByteDropped", std::string("\xFF\xFE" "A\0B", 5), L"A", TextEncoding::Utf16LeBom},
        DecodeCase{"Utf16LeLoneSurrogate", std::string("\xFF\xFE\x00\xD8" "A\0", 6), L"\uFFFDA", TextEncoding::Utf16LeBom},
        DecodeCase{"Utf16BeBom", std::string("\xFE\xFF\0N\0=\0\xFC", 8), L"N=\u00FC", TextEncoding::Utf16BeBom},
        // Not valid UTF-8 and no BOM: the ANSI code page.
        DecodeCase{"Windows1252", "N=Gr\xFC\xDF" "e \x80\x99", L"N=Gr\u00FC\u00DFe \u20AC\u2122", TextEncoding::Windows1252},
        DecodeCase{"Windows1252Undefined", "\x81\x8D\x8F\x90\x9D", L"\u0081\u008D\u008F\u0090\u009D", TextEncoding::Windows1252},
        // Overlong forms, encoded surrogates and values past U+10FFFF are no UTF-8.
        DecodeCase{"Overlong", "\xC0\xAF", L"\u00C0\u00AF", TextEncoding::Windows1252},
        DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", L"\u00ED\u00A0\u20AC", TextEncoding::Windows1252},
        DecodeCase{"BeyondUnicode", "\xF4\x90\x80\x80", L"\u00F4\u0090\u20AC\u20AC", TextEncoding::Windows1252},
        DecodeCase{"TruncatedSequence", "ab\xE2\x82", L"ab\u00E2\u201A", TextEncoding::Windows1252}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

struct WholeLinesCase {
    const char* name;
    std::string bytes;
    std::string kept;
};

class WholeLinesTest : public ::testing::TestWithParam<WholeLinesCase> {};

TEST_P(WholeLinesTest, KeepsUpToTheLastLineEnd)
{
    EXPECT_EQ(WholeLines(GetParam().bytes), GetParam().kept);
}

// LF, CR and a zero byte each end a line. In UTF-16 a line end is a whole two-byte unit in the
// mark's byte order, so the Utf16Le case keeps 6 bytes: the mark, 'a' and the newline, dropping
// the trailing unit and odd byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeLinesTest,
    ::testing::Values(
        WholeLinesCase{"Empty", "", ""},
        WholeLinesCase{"NoLineEnd", "K=v", ""},
        WholeLinesCase{"Lf", "a\nK=v\nK=cu", "a\nK=v\n"},
        WholeLinesCase{"Cr", "a\rb", "a\r"},
        WholeLinesCase{"Nul", std::string("a\0b", 3), std::string("a\0", 2)},
        WholeLinesCase{"CutInsideCharacter", "a\nb\xC3", "a\n"},
        WholeLinesCase{"Utf8BomOnly", "\xEF\xBB\xBFK=v", "\xEF\xBB\xBF"},
        WholeLinesCase{"Utf16Le", std::string("\xFF\xFE" "a\0\n\0b\0c", 9), std::string("\xFF\xFE" "a\0\n\0", 6)},
        // Byte 0x0A as the high half of U+0A00 is no line end.
        WholeLinesCase{"Utf16LeHighByte", std::string("\xFF\xFE" "\0\x0A" "b\0", 6), "\xFF\xFE"},
        WholeLinesCase{"Utf16Be", std::string("\xFE\xFF\0\r\0b\0", 7), std::string("\xFE\xFF\0\r", 4)}),
    [](const ::testing::TestParamInfo<WholeLinesCase>& info) { return std::string(info.param.name); });

}  // namespace
