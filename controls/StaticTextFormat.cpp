/*
 * Maps a static-control style and its text to DrawText format bits. The centre-image bit is tested
 * before the type bits, so it overrides them.
 */
#include "controls/StaticTextFormat.h"

uint32_t StaticTextFormat(uint32_t style, std::wstring_view text)
{
    if (style & kStaticCenterImage) {
        if (text.find(L"\r\n") != std::wstring_view::npos) {
            return kDrawTextCenter;
        }
        return kDrawTextCenter | kDrawTextVCenter | kDrawTextSingleLine;
    }
    // Only the low five bits choose the type. Any type not listed gets left alignment with word
    // breaks.
    switch (style & kStaticTypeMask) {
    case kStaticCenter:
        return kDrawTextCenter | kDrawTextWordBreak;
    case kStaticRight:
        return kDrawTextRight | kDrawTextWordBreak;
    case kStaticLeftNoWordWrap:
        return kDrawTextLeft;
    default:
        return kDrawTextLeft | kDrawTextWordBreak;
    }
}
