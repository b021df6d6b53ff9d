#pragma once
// How a label lays out its text: the DrawText format that follows from the style of
// the static control it replaces. Window-free, with the style and format bits
// declared here, so the rule is tested natively.

#include <cstdint>
#include <string_view>

// Static-control style bits.
constexpr uint32_t kStaticTypeMask = 0x1F;
constexpr uint32_t kStaticCenter = 0x1;
constexpr uint32_t kStaticRight = 0x2;
constexpr uint32_t kStaticLeftNoWordWrap = 0xC;
constexpr uint32_t kStaticCenterImage = 0x200;

// DrawText format bits.
constexpr uint32_t kDrawTextLeft = 0x0;
constexpr uint32_t kDrawTextCenter = 0x1;
constexpr uint32_t kDrawTextRight = 0x2;
constexpr uint32_t kDrawTextVCenter = 0x4;
constexpr uint32_t kDrawTextWordBreak = 0x10;
constexpr uint32_t kDrawTextSingleLine = 0x20;

// The alignment of the style's type, with word breaks except for the no-wrap type.
// A centred-image style centres one line both ways instead; a text with a line
// break ("\r\n") is then only centred horizontally, so its lines still show.
uint32_t StaticTextFormat(uint32_t style, std::wstring_view text);
