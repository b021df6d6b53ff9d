#pragma once
// The nineteen captions the box can show, with their string-table ids and the
// texts used when the string table has none.

#include <array>
#include <cstddef>
#include <cstdint>

struct BoxCaption {
    uint32_t stringId;
    const char16_t* defaultText;
};

constexpr std::size_t kBoxCaptionCount = 19;
constexpr std::size_t kBoxCaptionMaxChars = 99;

enum BoxCaptionIndex : std::size_t {
    kCaptionAbort = 0,
    kCaptionCancel = 1,
    kCaptionDontShowAgain = 5,
    kCaptionOk = 11,
    kCaptionReport = 12,
};

extern const std::array<BoxCaption, kBoxCaptionCount> kBoxCaptions;
