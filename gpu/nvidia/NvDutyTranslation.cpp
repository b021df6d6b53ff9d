/*
 * Builds the table mapping each requested fan-2 percentage to the value sent, from contiguous runs
 * that cover 1..100 exactly once. Each run either gives every request one fixed value or adds an
 * offset to the request. Entry 0 lies in no run and stays 0 from the value-initialised array.
 */
#include "gpu/nvidia/NvDutyTranslation.h"

#include <algorithm>

namespace {

// A run of requests first..last; a fixed of -1 selects the offset rule.
struct Span {
    int32_t first;
    int32_t last;
    int32_t offset;    // sent = requested + offset (when no fixed value)
    int32_t fixed;     // sent when >= 0
};

// Runs of requests that share one value or one offset.
constexpr Span kSpans[] = {
    {1, 30, 0, 15},
    {31, 34, -15, -1},
    {35, 37, 0, 20},
    {38, 39, 0, 21},
    {40, 47, -18, -1},
    {48, 49, 0, 30},
    {50, 53, -19, -1},
    {54, 55, 0, 35},
    {56, 57, 0, 36},
    {58, 61, -21, -1},
    {62, 70, -20, -1},
    {71, 74, -19, -1},
    {75, 78, -18, -1},
    {79, 79, 0, 63},
    {80, 80, 0, 65},
    {81, 85, -15, -1},
    {86, 86, 0, 73},
    {87, 87, 0, 75},
    {88, 88, 0, 78},
    {89, 89, 0, 80},
    {90, 90, 0, 82},
    {91, 93, -8, -1},
    {94, 94, 0, 87},
    {95, 95, 0, 88},
    {96, 96, 0, 90},
    {97, 97, 0, 92},
    {98, 98, 0, 94},
    {99, 99, 0, 97},
    {100, 100, 0, 100},
};

} // namespace

NvDutyTranslation BuildNvDutyTranslation()
{
    NvDutyTranslation table{};
    for (const Span& span : kSpans) {
        for (int32_t requested = span.first; requested <= span.last; ++requested) {
            // For example, 45 falls in {40, 47, -18, -1} and gives 27, while 36 falls in {35, 37,
            // 0, 20} and gives 20.
            table[requested] = span.fixed >= 0 ? span.fixed : requested + span.offset;
        }
    }
    return table;
}

int32_t TranslateNvDuty(const NvDutyTranslation& table, int32_t percent)
{
    // Out-of-range requests are clamped first: -5 reads table[0] = 0, and 150 reads table[100] =
    // 100.
    return table[std::clamp(percent, 0, 100)];
}
