/*
 * Checks EncodeValueName, which rewrites each UTF-16 code unit in place from its value and its
 * position, with expected strings fixed per case. Also checks DontShowValueName, which cuts a
 * module name to kValueNameModuleChars, encodes it and appends the decimal line number. The
 * results are compared as exact strings.
 */
#include "msgbox/ValueName.h"

#include <gtest/gtest.h>

namespace {

struct EncodeCase {
    const char* label;
    std::u16string input;
    std::u16string expected;
};

class EncodeValueNameTest : public ::testing::TestWithParam<EncodeCase> {};

// The input is copied because EncodeValueName changes its argument in place.
TEST_P(EncodeValueNameTest, MapsEachCodeUnitByPositionOverTheAlphabet)
{
    std::u16string text = GetParam().input;
    EncodeValueName(text);
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeValueNameTest,
    ::testing::Values(EncodeCase{"short", u"abc", u"7dj"}, EncodeCase{"empty", u"", u""},
                      // 0xB0, '>' and '?' reach index 48 and the last two entries '9', '8'.
                      EncodeCase{"non_ascii_and_alphabet_end", u"\u00B0>?", u"mDJ"},
                      // The position term wraps past 63 within a dozen characters.
                      EncodeCase{"position_wraps", u"xyzxyzxyzxyz", u"u9EHNTW28bhn"}),
    [](const ::testing::TestParamInfo<EncodeCase>& info) { return std::string(info.param.label); });

TEST(DontShowValueName, DisclaimerIdentityHasAFixedName)
{
    // The exact output is pinned, so any change to the encoding fails here.
    EXPECT_EQ(DontShowValueName(u".\\VantrelZEVOvuZizorevDlg", 12345), u"k76mCNQIUHtNLtxbvPJRJ5o5512345");
}

TEST(DontShowValueName, LineNumberTellsIdentitiesApartAndKeepsItsSign)
{
    const std::u16string a = DontShowValueName(u"mod", 12);
    const std::u16string b = DontShowValueName(u"mod", 13);
    EXPECT_NE(a, b);
    // Both names share the encoded module part, and only the number suffix differs. Three encoded
    // characters for "mod" show that the encoding keeps the length.
    EXPECT_EQ(a.substr(0, 3), b.substr(0, 3));
    // The negative line number is appended with its minus sign.
    EXPECT_EQ(DontShowValueName(u"mod", -7).substr(3), u"-7");
}

TEST(DontShowValueName, LongModuleNameIsCutBeforeEncoding)
{
    std::u16string module;
    for (int i = 0; i < 500; ++i) {
        module += static_cast<char16_t>(u'A' + i % 26);
    }
    const std::u16string name = DontShowValueName(module, 42);
    // The length is the cut module length plus the two digits of 42.
    ASSERT_EQ(name.size(), kValueNameModuleChars + 2);
    EXPECT_EQ(name.substr(480), u"jpv8FLRX3942");
    // Characters beyond the cut do not change the name.
    module[495] = u'z';
    EXPECT_EQ(DontShowValueName(module, 42), name);
}

}  // namespace
