/*
 * Checks DecideStartupFanState, which turns what was read from the card at start-up into slider
 * ranges, positions, texts, fan modes and whether reset is active. The Amd and Nvidia helpers
 * build the readings positionally. The leading flag is false for Amd and true for Nvidia, the
 * second flag marks the special card, and then come the fan-1 speed or level, the NVIDIA policy,
 * the fan-2 duty byte and the controller curve. Each table row checks one input against both fans.
 */
#include "fan/StartupFanState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Four temperatures and four duty bytes. kFlat's equal duties count as a fixed duty.
constexpr ControllerCurve kSloped{{40, 55, 70, 85}, {77, 115, 178, 255}};
constexpr ControllerCurve kFlat{{40, 55, 70, 85}, {128, 128, 128, 128}};
// Only the last duty differs: still a curve, not a fixed duty.
constexpr ControllerCurve kAlmostFlat{{40, 55, 70, 85}, {128, 128, 128, 129}};

StartupReadings Amd(int32_t fan1, uint8_t fan2, ControllerCurve curve = kSloped)
{
    return {false, false, fan1, 0, fan2, curve};
}

StartupReadings Nvidia(int32_t level, int32_t policy, uint8_t fan2 = 128, ControllerCurve curve = kSloped,
                       bool special = false)
{
    return {true, special, level, policy, fan2, curve};
}

TEST(StartupFanState, SliderRangesPositionsAndTexts)
{
    struct Case {
        const char* name;
        StartupReadings readings;
        StartupSlider fan1, fan2;
        const wchar_t* fan1Text;
        const wchar_t* fan2Text;
    };
    // Fan 1's range starts at 30 on AMD and on the special card, and at 26 on other NVIDIA cards.
    // Positions are clamped into the range while texts keep the raw reading, as the level 120
    // shows. The fan-2 byte 128 gives 50.2 %, so both position and text are 50.
    const Case cases[] = {
        {"AMD in range", Amd(45, 128), {30, 100, 45}, {30, 100, 50}, L"45", L"50"},
        // The driver's speed below the range: the slider holds it at its start, the
        // text keeps the reading.
        {"AMD below the range", Amd(20, 0), {30, 100, 30}, {30, 100, 30}, L"20", L"0"},
        {"AMD driver functions missing", Amd(0, 255), {30, 100, 30}, {30, 100, 100}, L"0", L"100"},
        // 2 / 255 = 0.78 %: truncated for the slider, rounded for the text.
        {"fan 2 register 2", Amd(50, 2), {30, 100, 50}, {30, 100, 30}, L"50", L"1"},
        // 127 / 255 = 49.8 %: position 49, text "50".
        {"fan 2 register 127", Amd(50, 127), {30, 100, 50}, {30, 100, 49}, L"50", L"50"},
        {"NVIDIA starts at 26", Nvidia(26, 16), {26, 100, 26}, {30, 100, 50}, L"26", L"50"},
        {"NVIDIA below 26", Nvidia(10, 16), {26, 100, 26}, {30, 100, 50}, L"10", L"50"},
        {"the special card starts at 30", Nvidia(26, 16, 128, kSloped, true), {30, 100, 30}, {30, 100, 50},
         L"26", L"50"},
        {"a level above 100", Nvidia(120, 1), {26, 100, 100}, {30, 100, 50}, L"120", L"50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartupFanState s = DecideStartupFanState(c.readings);
        // Both fans are checked on the same three slider fields.
        for (const auto& [fan, expected] : {std::pair{Fan::One, c.fan1}, std::pair{Fan::Two, c.fan2}}) {
            EXPECT_EQ(s[fan].rangeMin, expected.rangeMin);
            EXPECT_EQ(s[fan].rangeMax, expected.rangeMax);
            EXPECT_EQ(s[fan].position, expected.position);
        }
        EXPECT_EQ(s.fan1Text, c.fan1Text);
        EXPECT_EQ(s.fan2Text, c.fan2Text);
    }
}

TEST(StartupFanState, ModesAndReset)
{
    struct Case {
        const char* name;
        StartupReadings readings;
        std::optional<bool> fan1Automatic;
        bool fan2Automatic;
        bool resetActive;
    };
    // Fan 2 is automatic unless the curve is flat. On NVIDIA, policy 16 or 8 makes fan 1
    // automatic, 1 makes it manual, and any other value gives no decision, while AMD fan 1 is
    // always automatic. Reset is active whenever fan 1 is manual or fan 2 is fixed.
    const Case cases[] = {
        {"AMD, controller on its curve", Amd(40, 100), true, true, false},
        {"AMD, controller at a fixed duty", Amd(40, 128, kFlat), true, false, true},
        {"AMD, one duty differs", Amd(40, 128, kAlmostFlat), true, true, false},
        {"AMD, nothing read (zeroed curve is flat)", Amd(0, 0, ControllerCurve{}), true, false, true},
        {"NVIDIA driver curve (16)", Nvidia(40, 16), true, true, false},
        {"NVIDIA driver curve (8)", Nvidia(40, 8), true, true, false},
        {"NVIDIA level held by a program", Nvidia(40, 1), false, true, true},
        {"NVIDIA held, fixed controller duty", Nvidia(40, 1, 128, kFlat), false, false, true},
        // Any other policy says neither: fan 1's controls stay as they are.
        {"NVIDIA policy 2", Nvidia(40, 2), std::nullopt, true, false},
        {"NVIDIA nothing read (policy 0)", Nvidia(0, 0), std::nullopt, true, false},
        {"NVIDIA policy 2, fixed controller duty", Nvidia(40, 2, 128, kFlat), std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartupFanState s = DecideStartupFanState(c.readings);
        EXPECT_EQ(s.fan1Automatic, c.fan1Automatic);
        EXPECT_EQ(s.fan2Automatic, c.fan2Automatic);
        EXPECT_EQ(s.resetActive, c.resetActive);
    }
}

}  // namespace
