/*
 * Checks the fan-duty arithmetic against hand-worked values. It covers percent to a 0–255 duty
 * byte and back, the clamps applied before a register or fan-1 write, tachometer register pairs to
 * a count and then rpm, rpm to a fan-2 percentage, and the NVIDIA duty translation table. Shown
 * gives the rounded text a user reads, while a plain cast gives the integer slider position.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "gpu/fancontroller/DutyConversion.h"
#include "gpu/nvidia/NvDutyTranslation.h"

namespace {

// Formats with "%.0f", so the text is the value rounded to a whole number, e.g. 29.8 becomes "30".
// The explicit cast matches the double that %f reads.
std::string Shown(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f", static_cast<double>(value));
    return text;
}

// One readout case: the duty byte, the text Shown must produce for it, and the value after
// truncating the percentage to int32_t.
struct DutyCase {
    int32_t duty;
    const char* shown;
    int32_t truncated;
};

TEST(GpuConversion, PercentToDutyByteTruncatesInSinglePrecision)
{
    // Expected bytes are percent × 255 / 100 with the fraction dropped toward zero. For example,
    // 30 gives 76.5, kept as 76, and -10 gives -25.5, kept as -25. 2147483520 is the largest float
    // below 2^31.
    const struct {
        int32_t percent;
        int32_t duty;
    } cases[] = {
        {0, 0}, {1, 2}, {30, 76}, {40, 102}, {50, 127}, {75, 191}, {85, 216}, {100, 255},
        {120, 306},  // not clamped here: the writers hold it at 255
        {-10, -25},
        // Far outside any sane curve: held at the 32-bit range instead of overflowing.
        {2000000000, 2147483520}, {-2000000000, -2147483520},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PercentToDutyByte(c.percent), c.duty) << c.percent;
    }
}

TEST(GpuConversion, DutiesAreHeldWithinWhatTheCardAccepts)
{
    const struct {
        int32_t value;
        int32_t register_;
        int32_t fan1;
    } cases[] = {
        {0, 0, 0}, {100, 100, 100}, {101, 101, 100}, {255, 255, 100}, {256, 255, 100},
        {306, 255, 100},  // a 120 % point: full speed, never its low byte 50
        {-1, 0, 0}, {-2147483647 - 1, 0, 0}, {2147483647, 255, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampControllerByte(c.value), c.register_) << c.value;
        EXPECT_EQ(ClampFan1Percent(c.value), c.fan1) << c.value;
    }
}

TEST(GpuConversion, DutyByteToPercentAsShownAndAsSliderPosition)
{
    // Duty 76 is 29.80 %, shown as "30" but truncated to 29. Duty 127 is 49.80 %, shown as "50"
    // and truncated to 49. Duty 128 is 50.20 %, so both forms give 50.
    const DutyCase cases[] = {
        {0, "0", 0}, {2, "1", 0}, {76, "30", 29}, {127, "50", 49}, {128, "50", 50}, {153, "60", 60}, {255, "100", 100},
    };
    for (const auto& c : cases) {
        const float percent = DutyByteToPercent(c.duty);
        EXPECT_EQ(Shown(percent), c.shown) << c.duty;
        EXPECT_EQ(static_cast<int32_t>(percent), c.truncated) << c.duty;
    }
}

TEST(GpuConversion, PercentToDutyByteRoundTripsThroughTheReadout)
{
    // What APPLY writes must read back as the percentage the user asked for.
    for (int32_t percent = 0; percent <= 100; ++percent) {
        // Holds because truncating p × 255 / 100 loses less than one byte step, which is under 0.4
        // %, so rounding the readout returns p.
        EXPECT_EQ(Shown(DutyByteToPercent(PercentToDutyByte(percent))), std::to_string(percent)) << percent;
    }
}

struct TachCase {
    uint8_t high;
    uint8_t low;
    float count;
    float rpm;
};

TEST(GpuConversion, TachometerRegistersToRpm)
{
    // Expected counts are high × 32 plus low / 8, so 10 × 32 + 8 = 328. Expected rpm are 1235250
    // divided by the count, e.g. 1235250 / 328 ≈ 3766.
    const TachCase cases[] = {
        {10, 0x40, 328.0f, 3766.0f},   // low register's upper bits: 0x40 / 8 = 8
        {10, 0x47, 328.875f, 3756.0f}, // lower three bits add eighths
        {0, 8, 1.0f, 1235250.0f},
        {255, 255, 8191.875f, 150.8f},
    };
    for (const auto& c : cases) {
        const float count = TachCount(c.high, c.low);
        EXPECT_FLOAT_EQ(count, c.count) << int(c.high) << "," << int(c.low);
        EXPECT_NEAR(TachCountToRpm(count), c.rpm, 1.0f) << int(c.high) << "," << int(c.low);
    }
}

TEST(GpuConversion, ZeroTachometerCountReadsZeroRpmNotInfinity)
{
    // A zero count would otherwise divide by zero; the test requires 0 rpm, which then reads as 0
    // % on fan 2.
    const float rpm = TachCountToRpm(TachCount(0, 0));
    EXPECT_TRUE(std::isfinite(rpm));
    EXPECT_EQ(rpm, 0.0f);
    EXPECT_EQ(Shown(RpmToFan2Percent(rpm)), "0");
    // The smallest non-zero count stays finite.
    EXPECT_TRUE(std::isfinite(TachCountToRpm(TachCount(0, 1))));
}

TEST(GpuConversion, RpmToFan2Percent)
{
    EXPECT_EQ(Shown(RpmToFan2Percent(2300.0f)), "100");
    // Expected percentages are rpm / 23 with no upper clamp: 3766 / 23 ≈ 163.7, shown as "164".
    EXPECT_EQ(Shown(RpmToFan2Percent(TachCountToRpm(TachCount(10, 0x40)))), "164");
    EXPECT_EQ(Shown(RpmToFan2Percent(1150.0f)), "50");
}

TEST(GpuNvDutyTranslation, TableValuesAtEveryRunBoundary)
{
    const NvDutyTranslation table = BuildNvDutyTranslation();
    // Each pair is a requested percent and its table value, taken where runs start and end, such
    // as 1 through 30 all mapping to 15.
    const std::pair<int, int> cases[] = {
        {0, 0},   {1, 15},  {30, 15}, {31, 16}, {34, 19}, {35, 20}, {37, 20}, {38, 21}, {39, 21}, {40, 22},
        {47, 29}, {48, 30}, {49, 30}, {50, 31}, {53, 34}, {54, 35}, {55, 35}, {56, 36}, {57, 36}, {58, 37},
        {61, 40}, {62, 42}, {70, 50}, {71, 52}, {74, 55}, {75, 57}, {78, 60}, {79, 63}, {80, 65}, {81, 66},
        {85, 70}, {86, 73}, {87, 75}, {88, 78}, {89, 80}, {90, 82}, {91, 83}, {93, 85}, {94, 87}, {95, 88},
        {96, 90}, {97, 92}, {98, 94}, {99, 97}, {100, 100},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table[static_cast<size_t>(c.first)], c.second) << "requested " << c.first;
    }
}

TEST(GpuNvDutyTranslation, NeverDecreasesAndClampsRequests)
{
    const NvDutyTranslation table = BuildNvDutyTranslation();
    for (size_t p = 1; p < table.size(); ++p) {
        EXPECT_LE(table[p - 1], table[p]) << p;
    }
    // Out-of-range requests are clamped to the table's ends: -5 reads entry 0 and 140 reads entry
    // 100.
    EXPECT_EQ(TranslateNvDuty(table, -5), 0);
    EXPECT_EQ(TranslateNvDuty(table, 140), 100);
    // 40 % on an NVIDIA card becomes 22 %, duty byte 56.
    EXPECT_EQ(PercentToDutyByte(TranslateNvDuty(table, 40)), 56);
}

} // namespace
