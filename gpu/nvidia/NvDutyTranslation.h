#pragma once
// The fan-2 duty sent on NVIDIA cards for a requested percentage 0..100: the card's
// fan answers non-linearly, so the request is mapped before it becomes a duty byte.

#include <array>
#include <cstdint>

using NvDutyTranslation = std::array<int32_t, 101>;

NvDutyTranslation BuildNvDutyTranslation();

// The table entry for a request, with the request clamped into 0..100 first.
int32_t TranslateNvDuty(const NvDutyTranslation& table, int32_t percent);
