/*
 * Tests the building of per-temperature duty tables, with one entry for each whole degree from 0
 * to 99 °C, from four-point fan curves. BuildSlotDutyTables fills the fan-1 and fan-2 tables of
 * one slot from a fan-1 and a fan-2 curve. BuildDutyTables does this for every slot that
 * AdapterTable counts in a ControllerState. Every table is first filled with kUnwritten, so the
 * tests can tell any entry the builder left alone. Named cases compare spans of expected entries,
 * a seeded random run checks bounds, and a last test checks which slots get built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "fan/DutyTables.h"

namespace {

// No curve duty in these tests is negative (the random ones lie in 0..400), so this value left in
// a table can only mean the builder skipped the entry.
constexpr int32_t kUnwritten = -7777;

FanCurve Curve(std::array<int32_t, 4> temperature, std::array<int32_t, 4> duty)
{
    return FanCurve{temperature, duty};
}

// Entries from..to hold first, first + step, first + 2 step, ...
struct Span {
    Fan fan;
    int32_t from;
    int32_t to;
    int32_t first;
    // A step of 0 makes a constant run. For example, {Fan::One, 41, 59, 31, 1} expects 31 at 41
    // °C, rising by one per degree to 49 at 59 °C.
    int32_t step;
};

struct TableCase {
    const char* name;
    FanCurve fan1;
    FanCurve fan2;
    std::vector<Span> spans;
};

// A fan-2 curve without equal neighbours, so it stops nothing.
const FanCurve kSteadyFan2 = Curve({30, 50, 70, 90}, {76, 127, 191, 255});

TEST(DutyTables, BuildsEveryCaseOfTheTable)
{
    // The worked example traces as follows. Fan 1 rises from (40, 30) to (60, 50) at one per
    // degree, so 41..59 hold 31..49. From 60 to 75 it rises by two, so 61 gives 52. Entries below
    // 40 hold 30, and entries from 85 up hold 100. Fan 2 at 40 gives 76 + 10 * 51 / 20 = 101.5,
    // truncated to 101.
    const TableCase cases[] = {
        {"worked example",
         Curve({40, 60, 75, 85}, {30, 50, 80, 100}),
         kSteadyFan2,
         {{Fan::One, 0, 39, 30, 0}, {Fan::One, 40, 40, 30, 0}, {Fan::One, 41, 59, 31, 1}, {Fan::One, 60, 60, 50, 0},
          {Fan::One, 61, 74, 52, 2}, {Fan::One, 75, 75, 80, 0}, {Fan::One, 76, 84, 82, 2},
          {Fan::One, 85, 99, 100, 0}, {Fan::Two, 0, 30, 76, 0}, {Fan::Two, 40, 40, 101, 0},
          {Fan::Two, 50, 50, 127, 0}, {Fan::Two, 90, 99, 255, 0}}},
        {"slope held in single precision: 0.7 is 0.699999988, so 50 °C gives 36, not 37",
         Curve({40, 60, 80, 90}, {30, 44, 70, 100}),
         kSteadyFan2,
         {{Fan::One, 50, 50, 36, 0}}},
        {"a flat first segment stops both curves; skipped insides hold the higher end",
         Curve({40, 50, 70, 80}, {30, 30, 60, 90}),
         kSteadyFan2,
         {{Fan::One, 0, 50, 30, 0}, {Fan::One, 51, 70, 60, 0}, {Fan::One, 71, 99, 90, 0},
          {Fan::Two, 0, 30, 76, 0}, {Fan::Two, 31, 50, 127, 0}, {Fan::Two, 51, 70, 191, 0},
          {Fan::Two, 71, 99, 255, 0}}},
        {"a flat stretch in fan 2's curve alone stops fan 1 as well",
         Curve({40, 60, 75, 85}, {30, 50, 80, 100}),
         Curve({30, 50, 70, 90}, {76, 76, 191, 255}),
         {{Fan::One, 0, 40, 30, 0}, {Fan::One, 41, 60, 50, 0}, {Fan::One, 61, 75, 80, 0},
          {Fan::One, 76, 99, 100, 0}}},
        {"a stop after the first segment keeps the first segment's line",
         Curve({40, 60, 75, 85}, {30, 50, 50, 100}),
         kSteadyFan2,
         {{Fan::One, 41, 59, 31, 1}, {Fan::One, 60, 75, 50, 0}, {Fan::One, 76, 99, 100, 0},
          {Fan::Two, 31, 31, 78, 0}, {Fan::Two, 51, 70, 191, 0}, {Fan::Two, 71, 89, 255, 0}}},
        {"a repeated temperature: the later point's duty stays and the stop rule applies",
         Curve({40, 40, 60, 80}, {30, 50, 70, 90}),
         kSteadyFan2,
         {{Fan::One, 0, 39, 30, 0}, {Fan::One, 40, 40, 50, 0}, {Fan::One, 41, 60, 70, 0},
          {Fan::One, 61, 99, 90, 0}}},
        {"a slot without curves: all points at 0 °C with duty 0",
         Curve({0, 0, 0, 0}, {0, 0, 0, 0}),
         Curve({0, 0, 0, 0}, {0, 0, 0, 0}),
         {{Fan::One, 0, 99, 0, 0}, {Fan::Two, 0, 99, 0, 0}}},
        {"first point at 0 °C and last at 99 °C: nothing filled below or above",
         Curve({0, 30, 60, 99}, {20, 40, 70, 100}),
         kSteadyFan2,
         {{Fan::One, 0, 0, 20, 0}, {Fan::One, 3, 3, 22, 0}, {Fan::One, 30, 30, 40, 0}, {Fan::One, 98, 98, 99, 0},
          {Fan::One, 99, 99, 100, 0}}},
        {"fan 2 at 100 % holds 255 at and above its last point",
         Curve({40, 60, 75, 85}, {30, 50, 80, 100}),
         Curve({30, 50, 70, 80}, {76, 127, 191, 255}),
         {{Fan::Two, 80, 99, 255, 0}}},
        {"curve temperatures outside 0..99 count as 0 and 99",
         Curve({-10, 50, 70, 150}, {20, 40, 60, 100}),
         kSteadyFan2,
         {{Fan::One, 0, 0, 20, 0}, {Fan::One, 50, 50, 40, 0}, {Fan::One, 98, 98, 98, 0}, {Fan::One, 99, 99, 100, 0}}},
        {"two temperatures above 99 become one repeated temperature",
         Curve({40, 60, 120, 150}, {30, 50, 80, 100}),
         kSteadyFan2,
         {{Fan::One, 41, 59, 31, 1}, {Fan::One, 98, 98, 79, 0}, {Fan::One, 99, 99, 100, 0}}},
        {"a falling temperature interpolates nothing; the next segment draws over it",
         Curve({40, 60, 50, 85}, {30, 50, 80, 100}),
         kSteadyFan2,
         {{Fan::One, 41, 50, 31, 1}, {Fan::One, 51, 51, 80, 0}, {Fan::One, 60, 60, 85, 0},
          {Fan::One, 85, 99, 100, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh tables for each case, so an entry one case leaves unwritten cannot pass on values
        // from another.
        std::array<DutyTable, 2> tables;
        tables[0].fill(kUnwritten);
        tables[1].fill(kUnwritten);
        BuildSlotDutyTables(c.fan1, c.fan2, tables[0], tables[1]);
        for (const Span& span : c.spans) {
            for (int32_t t = span.from; t <= span.to; ++t) {
                // span.fan is used as the index, so Fan::One must map to tables[0], the fan-1
                // table passed first to BuildSlotDutyTables.
                EXPECT_EQ(tables[static_cast<size_t>(span.fan)][static_cast<size_t>(t)],
                          span.first + (t - span.from) * span.step)
                    << "fan " << static_cast<int>(span.fan) + 1 << " at " << t << " °C";
            }
        }
        // This runs after the span checks and catches entries no span covers that were never
        // written.
        for (const auto& table : tables) {
            EXPECT_EQ(std::count(table.begin(), table.end(), kUnwritten), 0) << "an entry kept its old value";
        }
    }
}

// Whatever the support file holds, every entry is written and lies between the
// lowest and the highest duty of its own curve: the smart fan never sends a value
// left over from before or one the curve does not justify.
TEST(DutyTables, EveryEntryIsADutyOfItsOwnCurvesRange)
{
    // A fixed seed makes every round repeat exactly; the round number in each message identifies
    // the failing curve.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int32_t> temperature(-20, 120);
    std::uniform_int_distribution<int32_t> duty(0, 400);
    std::uniform_int_distribution<int32_t> coin(0, 3);
    for (int round = 0; round < 5000; ++round) {
        FanCurve curves[2];
        for (FanCurve& curve : curves) {
            for (size_t i = 0; i < 4; ++i) {
                // Often rising, sometimes repeated or flat, sometimes anything.
                curve.temperature[i] = coin(random) == 0 ? temperature(random) : static_cast<int32_t>(i) * 25 + coin(random);
                // For points after the first, one duty in four repeats the previous one, producing
                // the flat stretches that stop the curves.
                curve.duty[i] = coin(random) == 0 && i > 0 ? curve.duty[i - 1] : duty(random);
            }
        }
        std::array<DutyTable, 2> tables;
        tables[0].fill(kUnwritten);
        tables[1].fill(kUnwritten);
        BuildSlotDutyTables(curves[0], curves[1], tables[0], tables[1]);
        for (size_t fan = 0; fan < 2; ++fan) {
            const auto& d = curves[fan].duty;
            // The bounds come from the curve's own four duties, not from 0..255, so a value taken
            // from the other fan's curve would also fail.
            const int32_t low = *std::min_element(d.begin(), d.end());
            const int32_t high = *std::max_element(d.begin(), d.end());
            for (size_t t = 0; t < 100; ++t) {
                ASSERT_GE(tables[fan][t], low) << "round " << round << " fan " << fan << " at " << t;
                ASSERT_LE(tables[fan][t], high) << "round " << round << " fan " << fan << " at " << t;
            }
        }
    }
}

TEST(DutyTables, BuildsTheCountedSlotsConfiguredOrNot)
{
    ControllerState state;
    AdapterTable table;
    // Two slots are counted while supported marks only slot 1. Slot 0 must still be built, and
    // slots 2 and up must be left alone.
    table.adapterCount = 2;
    table.supported = {0, 1, 0, 0};
    for (auto& slot : state.m_dutyTable) {
        slot[0].fill(kUnwritten);
        slot[1].fill(kUnwritten);
    }
    // m_fanCurve is indexed [fan][slot] and m_dutyTable [slot][fan]. So [1][0] here is fan 2 of
    // slot 0, and its table is m_dutyTable[0][1].
    state.m_fanCurve[0][0] = Curve({10, 20, 30, 40}, {30, 40, 50, 60});
    state.m_fanCurve[1][0] = kSteadyFan2;
    state.m_fanCurve[0][1] = Curve({40, 60, 75, 85}, {30, 50, 80, 100});
    state.m_fanCurve[1][1] = Curve({30, 50, 70, 80}, {76, 127, 191, 255});
    BuildDutyTables(state, table);
    EXPECT_EQ(state.m_dutyTable[0][0][99], 60);
    EXPECT_EQ(state.m_dutyTable[0][1][0], 76);
    // Slot 1, fan 1, at 70 °C lies between (60, 50) and (75, 80): 50 + 10 * 2 = 70.
    EXPECT_EQ(state.m_dutyTable[1][0][70], 70);
    // Slot 1's fan-2 curve reaches 255 at 80 °C, so 85 °C holds 255.
    EXPECT_EQ(state.m_dutyTable[1][1][85], 255);
    EXPECT_EQ(state.m_dutyTable[2][0][50], kUnwritten);  // beyond the counted slots
}

} // namespace
