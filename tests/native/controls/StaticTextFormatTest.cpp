#include "controls/StaticTextFormat.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kNotify = 0x100;  // SS_NOTIFY: outside the type bits
constexpr uint32_t kSimple = 0xB;    // SS_SIMPLE: a type with no rule of its own
constexpr uint32_t kEtchedHorz = 0x10;

struct FormatCase {
    uint32_t style;
    const wchar_t* text;
    uint32_t expected;
};

const FormatCase kCases[] = {
    {0, L"30", kDrawTextLeft | kDrawTextWordBreak},
    {kStaticCenter, L"30", kDrawTextCenter | kDrawTextWordBreak},
    {kStaticRight, L"30", kDrawTextRight | kDrawTextWordBreak},
    {kStaticLeftNoWordWrap, L"30", kDrawTextLeft},
    {kSimple, L"30", kDrawTextLeft | kDrawTextWordBreak},
    {kEtchedHorz, L"30", kDrawTextLeft | kDrawTextWordBreak},
    {kStaticRight | kNotify, L"80%", kDrawTextRight | kDrawTextWordBreak},
    // The centred-image bit wins over the type, for every type.
    {kStaticCenterImage, L"mid", kDrawTextCenter | kDrawTextVCenter | kDrawTextSingleLine},
    {kStaticCenterImage | kStaticRight, L"mid", kDrawTextCenter | kDrawTextVCenter | kDrawTextSingleLine},
    {kStaticCenterImage | kStaticLeftNoWordWrap, L"", kDrawTextCenter | kDrawTextVCenter | kDrawTextSingleLine},
    // Only the pair "\r\n" makes it multi-line, wherever it stands.
    {kStaticCenterImage, L"one\r\ntwo", kDrawTextCenter},
    {kStaticCenterImage | kStaticRight, L"\r\n", kDrawTextCenter},
    {kStaticCenterImage, L"one\ntwo", kDrawTextCenter | kDrawTextVCenter | kDrawTextSingleLine},
    {kStaticCenterImage, L"one\rtwo\n", kDrawTextCenter | kDrawTextVCenter | kDrawTextSingleLine},
    // Without the centred-image bit a line break changes nothing.
    {kStaticCenter, L"one\r\ntwo", kDrawTextCenter | kDrawTextWordBreak},
};

TEST(StaticTextFormat, FormatFollowsTheStaticStyle)
{
    for (const FormatCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        EXPECT_EQ(StaticTextFormat(c.style, c.text), c.expected);
    }
}

}  // namespace
