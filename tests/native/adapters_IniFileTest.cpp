/*
 * Tests CIniFile, the profile-file reader. They cover section and key lookups against one shared
 * fixture, the limits on key-name lists and on values, the accepted text encodings, and missing,
 * unreadable, binary, oversized and pathological files. Files are either parsed from bytes with
 * CIniFile::FromBytes, or written into a temporary directory and opened by path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "adapters/IniFile.h"
#include "adapters/TextHelpers.h"
#include "tests/native/adapters_TempDir.h"

namespace {

using TempDir = AdaptersTempDir;

// Short name for AdaptersWide, used for the paths and key names built in these tests.
std::wstring Wide(const std::string& ascii)
{
    return AdaptersWide(ascii);
}

// One file that exercises the lookup rules: blanks around names and values, quote pairs, lone and
// mismatched quotes, '=' inside a value, keys without '=', keys that differ only in case,
// commented keys, text after a section header, a repeated section name in other case, lone CR line
// ends, and sections with no named key.
const std::string kLookupFixture =
    "; comment before any section\r\n"
    "[10DE_1B80_11AA_10DE]\r\n"
    "  Name  =   Example 1080   \r\n"
    "skin=red\r\n"
    "Quoted=\"  spaced out  \"\r\n"
    "Single=' single '\r\n"
    "Mismatched=\"open'\r\n"
    "LoneQuote=\"\r\n"
    "Equation=a=b\r\n"
    "Bare\r\n"
    "Empty=\r\n"
    "Dup=first\r\n"
    "DUP=second\r\n"
    ";Commented=yes\r\n"
    "Tab=\tx\ty\t\x1A\r\n"
    "[Section] trailing text\n"
    "K=v\n"
    "[10de_1b80_11aa_10de]\n"
    "Name=second section of the same name\n"
    "Extra=ignored\n"
    "[OldMac]\rK=cr only\rNext=2\r"
    "[Empty]\n"
    "[OnlyComments]\n"
    ";a=1\n"
    "  ; b=2\n"
    "[OnlyNameless]\n"
    "=value\n"
    "[NoCloseHolder]\n"
    "[NoClose\n"
    "[BareKey]\n"
    "flag\n";

struct LookupCase {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
};

class IniLookupTest : public ::testing::TestWithParam<LookupCase> {};

// Each case also checks that LastCount equals the length of the value returned, including 0 when
// nothing is found.
TEST_P(IniLookupTest, ReadStringFollowsProfileRules)
{
    CIniFile ini = CIniFile::FromBytes(kLookupFixture);
    const LookupCase& c = GetParam();
    const std::wstring value = ini.ReadString(c.section, c.key);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(ini.LastCount(), static_cast<int32_t>(value.size()));
}

// Outer blanks are trimmed and one matching pair of quotes is stripped, while a mismatched or lone
// quote stays. For "Tab" the outer tabs and the trailing 0x1A go but the inner tab stays, giving
// "x\ty". "Dup" finds the first of Dup and DUP, because key names compare without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookupTest,
    ::testing::Values(
        LookupCase{L"10DE_1B80_11AA_10DE", L"Name", L"Example 1080"},
        LookupCase{L"10de_1B80_11aa_10DE", L"NAME", L"Example 1080"},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Skin", L"red"},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Quoted", L"  spaced out  "},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Single", L" single "},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Mismatched", L"\"open'"},
        LookupCase{L"10DE_1B80_11AA_10DE", L"LoneQuote", L"\""},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Equation", L"a=b"},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Bare", L""},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Empty", L""},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Dup", L"first"},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Commented", L""},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Tab", L"x\ty"},
        // Only the first section of a name is read.
        LookupCase{L"10DE_1B80_11AA_10DE", L"Extra", L""},
        LookupCase{L"Section", L"K", L"v"},
        LookupCase{L"OldMac", L"K", L"cr only"},
        LookupCase{L"OldMac", L"Next", L"2"},
        LookupCase{L"Missing", L"Name", L""},
        LookupCase{L"10DE_1B80_11AA_10DE", L"Missing", L""},
        // A '[' line without ']' is a key of the section before it.
        LookupCase{L"NoCloseHolder", L"[NoClose", L""}));

struct ExistsCase {
    const wchar_t* section;
    bool exists;
};

class IniSectionExistsTest : public ::testing::TestWithParam<ExistsCase> {};

// Existence follows from key names, not from the header line: a section with only comments or only
// nameless entries does not exist.
TEST_P(IniSectionExistsTest, TrueOnlyWithAKey)
{
    CIniFile ini = CIniFile::FromBytes(kLookupFixture);
    EXPECT_EQ(ini.SectionExists(GetParam().section), GetParam().exists);
    EXPECT_EQ(ini.LastCount() > 0, GetParam().exists);
}

// "BareKey" exists through its "flag" line without '='. "NoCloseHolder" exists because the
// unclosed "[NoClose" line counts as its key.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniSectionExistsTest,
    ::testing::Values(ExistsCase{L"10de_1b80_11aa_10de", true}, ExistsCase{L"Section", true},
                      ExistsCase{L"BareKey", true}, ExistsCase{L"OldMac", true},
                      ExistsCase{L"Empty", false}, ExistsCase{L"OnlyComments", false},
                      ExistsCase{L"OnlyNameless", false}, ExistsCase{L"NoCloseHolder", true},
                      ExistsCase{L"Missing", false},
                      ExistsCase{L"", false}));  // lines before the first section: a comment only

TEST(IniFileTest, KeyNameListIsCountedAsItsBufferHoldsIt)
{
    // Names "k=..." of lengths 88 and 89: the list "name\0\0" fits a 90-character
    // buffer only up to 88 characters; beyond that it is cut and the count is 88.
    for (const auto& [nameLength, count] : {std::pair<std::size_t, int32_t>{1, 2},
                                            {88, 89},
                                            {89, 88},
                                            {5000, 88}}) {
        const std::string name(nameLength, 'k');
        CIniFile ini = CIniFile::FromBytes("[S]\n" + name + "=1\n");
        EXPECT_TRUE(ini.SectionExists(L"S")) << nameLength;
        // The count includes the NUL after each name: one name of 1 character gives 2, and one
        // name of 88 characters gives 89. A list that does not fit is reported as 88. The value
        // lookup still works at any name length.
        EXPECT_EQ(ini.LastCount(), count) << nameLength;
        EXPECT_EQ(ini.ReadString(L"S", Wide(name)), L"1") << nameLength;
    }
    // Many short names overflow the same way.
    std::string many = "[S]\n";
    // One hundred names of five or six characters plus their NULs run far past the buffer.
    for (int i = 0; i < 100; ++i) {
        many += "key" + std::to_string(i) + "=x\n";
    }
    CIniFile ini = CIniFile::FromBytes(many);
    EXPECT_TRUE(ini.SectionExists(L"S"));
    EXPECT_EQ(ini.LastCount(), 88);
}

// Values are cut to 254 characters; one of exactly 254 is kept whole.
TEST(IniFileTest, ValuesAreCutTo254Characters)
{
    const std::string longValue(300, 'v');
    const std::string quoted = "\"" + std::string(256, 'q') + "\"";
    CIniFile ini = CIniFile::FromBytes("[S]\nLong=" + longValue + "\nQuoted=" + quoted +
                                       "\nExact=" + std::string(254, 'e') + "\n");
    EXPECT_EQ(ini.ReadString(L"S", L"Long"), std::wstring(254, L'v'));
    EXPECT_EQ(ini.LastCount(), 254);
    // The quotes go first, then the text is cut.
    EXPECT_EQ(ini.ReadString(L"S", L"Quoted"), std::wstring(254, L'q'));
    EXPECT_EQ(ini.ReadString(L"S", L"Exact"), std::wstring(254, L'e'));
}

struct EncodingCase {
    const char* name;
    std::string bytes;
};

// The same file in every accepted encoding gives the same lookups.
class IniEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

// Lookups use different case from the file, including non-ASCII letters ("ÉTÉ" against "été"), so
// case folding beyond ASCII is checked in every encoding.
TEST_P(IniEncodingTest, ReadsSectionsAndValues)
{
    TempDir dir;
    CIniFile ini(Wide(dir.Write("Support.cfg", GetParam().bytes)));
    EXPECT_TRUE(ini.SectionExists(L"10DE_1B80_11AA_10DE"));
    EXPECT_EQ(ini.ReadString(L"10de_1b80_11aa_10de", L"name"), L"Gr\u00FC\u00DFe \u20AC 1080");
    EXPECT_EQ(ini.ReadString(L"10DE_1B80_11AA_10DE", L"Skin"), L"red");
    EXPECT_EQ(ini.ReadString(L"\u00C9T\u00C9", L"K"), L"v");
}

// Writes a byte-order mark and then each character as two bytes, low byte first.
std::string Utf16Le(const std::wstring& text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

const std::wstring kEncodedText =
    L"[10DE_1B80_11AA_10DE]\r\nName=Gr\u00FC\u00DFe \u20AC 1080\r\nSkin=red\r\n[\u00E9t\u00E9]\r\nK=v\r\n";

// The Ansi bytes, with no byte-order mark, must decode to the same text as the Unicode forms.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniEncodingTest,
    ::testing::Values(
        EncodingCase{"Utf8", ToUtf8(kEncodedText)},
        EncodingCase{"Utf8Bom", "\xEF\xBB\xBF" + ToUtf8(kEncodedText)},
        EncodingCase{"Utf16LeBom", Utf16Le(kEncodedText)},
        EncodingCase{"Ansi",
                     "[10DE_1B80_11AA_10DE]\r\nName=Gr\xFC\xDF" "e \x80 1080\r\nSkin=red\r\n[\xE9t\xE9]\r\nK=v\r\n"}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// Each bad path must read as an empty file within two seconds. The time limit catches an open that
// would wait on the FIFO.
TEST(IniFileBadInputTest, MissingEmptyAndUnreadableFilesReadAsEmpty)
{
    TempDir dir;
    const std::string fifo = dir.path() + "/fifo.cfg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string paths[] = {
        dir.path() + "/missing.cfg",
        dir.Write("empty.cfg", ""),
        dir.path(),  // a directory
        fifo,        // would block a plain open until a writer comes
        dir.path() + "/no/such/dir/Support.cfg",
        "/tmp/" + std::string(5000, 'd') + "/Support.cfg",
    };
    for (const std::string& path : paths) {
        const auto start = std::chrono::steady_clock::now();
        CIniFile ini(Wide(path));
        // Even the empty section name is reported absent when nothing was read.
        EXPECT_FALSE(ini.SectionExists(L"")) << path.substr(0, 80);
        EXPECT_EQ(ini.ReadString(L"S", L"K"), L"") << path.substr(0, 80);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    }
    // A NUL inside the path must not open the shorter path before it.
    const std::string real = dir.Write("real.cfg", "[S]\nK=v\n");
    EXPECT_EQ(CIniFile(Wide(real)).ReadString(L"S", L"K"), L"v");
    // The path with a NUL after the real file's name must not read the real file.
    EXPECT_EQ(CIniFile(Wide(real) + std::wstring(1, L'\0') + L"x").ReadString(L"S", L"K"), L"");
}

TEST(IniFileBadInputTest, BinaryBytesAroundSectionsAreHarmless)
{
    static const char kBinary[] = "\x01\x02\0\xFF\x80garbage\0[S]\0K=v\0\x7F\xC3(";
    std::string bytes(kBinary, sizeof kBinary - 1);
    bytes += "\n[T]\nName=\x01\x02\n";
    // Binary bytes before and around a section neither stop parsing nor hide the section, and
    // control bytes inside a value pass through unchanged.
    CIniFile ini = CIniFile::FromBytes(bytes);
    // A NUL ends a line like a line break does.
    EXPECT_EQ(ini.ReadString(L"S", L"K"), L"v");
    EXPECT_EQ(ini.ReadString(L"T", L"Name"), L"\x01\x02");
}

TEST(IniFileBadInputTest, HugeFileIsReadOnlyUpToTheBound)
{
    TempDir dir;
    std::string bytes = "[First]\nK=1\n";
    // The padding fills the whole read bound, so the [Late] section lies past it and is never
    // seen.
    bytes += std::string(CIniFile::kMaxFileBytes, ';');
    bytes += "\n[Late]\nK=2\n";
    const std::string path = dir.Write("huge.cfg", bytes);
    CIniFile ini(Wide(path));
    EXPECT_EQ(ini.ReadString(L"First", L"K"), L"1");
    EXPECT_FALSE(ini.SectionExists(L"Late"));
}

TEST(IniFileBadInputTest, FileCutAtTheBoundKeepsOnlyWholeLines)
{
    // UTF-8 without a byte-order mark whose last line runs past the bound, cut inside
    // a two-byte character.
    std::string bytes = "[S]\nName=Gr\xC3\xBC\xC3\x9F" "e\nSkin=red\n;";
    // The padding puts the start of the Cut line about 100 bytes before the bound, and the
    // two-byte pairs carry the file past it. The assertion below checks that the bound falls
    // between the two bytes of one pair.
    bytes += std::string(CIniFile::kMaxFileBytes - 100 - bytes.size(), 'x');
    bytes += "\nCut=";
    while (bytes.size() < CIniFile::kMaxFileBytes + 100) {
        bytes += "\xC3\xBC";
    }
    ASSERT_EQ(static_cast<unsigned char>(bytes[CIniFile::kMaxFileBytes - 1]), 0xC3u);
    TempDir dir;
    CIniFile ini(Wide(dir.Write("huge.cfg", bytes)));
    // Still read as UTF-8, and the cut line is no shorter value of the key.
    EXPECT_EQ(ini.ReadString(L"S", L"Name"), L"Gr\u00FC\u00DFe");
    EXPECT_EQ(ini.ReadString(L"S", L"Skin"), L"red");
    // The partial last line is dropped entirely rather than kept as a shorter value.
    EXPECT_EQ(ini.ReadString(L"S", L"Cut"), L"");
}

TEST(IniFileBadInputTest, FileOfShortLinesIsReadInLinearTime)
{
    // Lines without '=' or without ']' once made every line search the rest of the
    // whole text: a file at the size bound then took minutes.
    for (const std::string line : {"a\n", "[\n", "[x=\n"}) {
        std::string bytes = "[S]\nK=v\n";
        while (bytes.size() < CIniFile::kMaxFileBytes) {
            bytes += line;
        }
        const auto start = std::chrono::steady_clock::now();
        CIniFile ini = CIniFile::FromBytes(bytes);
        EXPECT_EQ(ini.ReadString(L"S", L"K"), L"v") << line;
        // Each file must be parsed within five seconds, which only a parse roughly linear in the
        // file size meets.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << line;
    }
}

}  // namespace
