/*
 * Exercises the simulated fan controller chip, the tach register conversions, the fan speed model
 * and the thermal model. The chip tests feed measured temperature and fan speed into
 * FanControllerChip and then use register reads and writes. They show that automatic mode derives
 * fan 2 duty from the curve registers and the board temperature, and manual mode uses the last
 * written duty. The model tests check first-order lag toward a target and which way the steady
 * temperatures move with load and fan speed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sim/FanControllerChip.h"
#include "sim/FanModel.h"
#include "sim/ThermalModel.h"

namespace sim {
namespace {

// Four curve temperatures, then the four duties at those temperatures.
const ControllerCurvePoints kCurve{{40, 50, 60, 80}, {50, 100, 150, 250}};

TEST(SimChip, PowersOnAutomaticWithItsCurve)
{
    FanControllerChip chip(kCurve);
    EXPECT_EQ(chip.Read(kRegFan2Mode), kFan2ModeAutomatic);
    // Temperatures sit at 0x80 to 0x83 and duties at 0x85 to 0x88; 0x84 is not part of the curve.
    const uint8_t curveRegs[8] = {0x80, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88};
    const uint8_t expected[8] = {40, 50, 60, 80, 50, 100, 150, 250};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(chip.Read(curveRegs[i]), expected[i]) << std::hex << int(curveRegs[i]);
    }
}

TEST(SimChip, MeasurementRegistersIgnoreWritesOthersStoreFullBytes)
{
    FanControllerChip chip(kCurve);
    chip.MeasureBoardTemperature(47.4);
    chip.MeasureFanRpm(1500.0);
    const uint8_t hi = chip.Read(kRegTachCountHigh);
    const uint8_t lo = chip.Read(kRegTachCountLow);
    chip.Write(kRegBoardTemperature, 99);
    chip.Write(kRegTachCountHigh, 1);
    chip.Write(kRegTachCountLow, 2);
    // Writes to the measurement registers are ignored. 47.4 reads back as 47 and, per the case
    // below, 59.6 as 60, so the measurement is rounded to the nearest degree.
    EXPECT_EQ(chip.Read(kRegBoardTemperature), 47);
    EXPECT_EQ(chip.Read(kRegTachCountHigh), hi);
    EXPECT_EQ(chip.Read(kRegTachCountLow), lo);

    struct Case { uint8_t reg; uint8_t value; };
    // Any other register stores the whole byte, including 0xFF and the 0x84 gap between the curve
    // halves.
    for (const Case c : {Case{0x80, 200}, Case{0x88, 0xFF}, Case{0x84, 0x81}, Case{0x33, 0x7F}}) {
        chip.Write(c.reg, c.value);
        EXPECT_EQ(chip.Read(c.reg), c.value) << std::hex << int(c.reg);
    }
}

TEST(SimChip, AutomaticModeFollowsCurveAgainstBoardTemperature)
{
    struct Case { double board; uint8_t duty; };
    // Between points the duty is interpolated: 45 lies halfway between 40 and 50, so 50 + 0.5 * 50
    // = 75. Below the first point the first duty holds, and above the last point the last duty
    // holds.
    const Case cases[] = {
        {20.0, 50}, {40.0, 50}, {45.0, 75}, {50.0, 100}, {59.6, 150},  // 59.6 measures as 60
        {70.0, 200}, {80.0, 250}, {120.0, 250},
    };
    for (const Case& c : cases) {
        FanControllerChip chip(kCurve);
        chip.MeasureBoardTemperature(c.board);
        EXPECT_EQ(chip.OutputDuty(), c.duty) << c.board;
        EXPECT_EQ(chip.Read(kRegFan2Duty), c.duty) << c.board;
    }
}

TEST(SimChip, CurveRegistersTakeEffectInAutomaticMode)
{
    FanControllerChip chip(kCurve);
    chip.MeasureBoardTemperature(50.0);
    chip.Write(0x86, 180);  // duty at 50 C
    // The duty register shows the new curve value at once, with no separate update step.
    EXPECT_EQ(chip.Read(kRegFan2Duty), 180);
}

TEST(SimChip, ManualModeRunsAtWrittenDutyAndKeepsItAcrossModeSwitch)
{
    FanControllerChip chip(kCurve);
    chip.MeasureBoardTemperature(80.0);
    // Smart-fan order: duty first while still automatic, then manual.
    chip.Write(kRegFan2Duty, 56);
    EXPECT_EQ(chip.OutputDuty(), 250) << "automatic mode still follows the curve";
    chip.Write(kRegFan2Mode, kFan2ModeManual);
    EXPECT_FALSE(chip.IsAutomatic());
    EXPECT_EQ(chip.OutputDuty(), 56);
    EXPECT_EQ(chip.Read(kRegFan2Duty), 56);
    chip.Write(kRegFan2Mode, kFan2ModeAutomatic);
    // Back in automatic mode the duty register shows the curve value again, not the 56 written
    // earlier.
    EXPECT_EQ(chip.Read(kRegFan2Duty), 250);
}

TEST(SimChip, CurveWithoutRisingStepsNeverDividesByZero)
{
    const ControllerCurvePoints zeros{{0, 0, 0, 0}, {0, 0, 0, 0}};
    // With no rising step the duty is taken from the points directly and never divides by a zero
    // span.
    EXPECT_EQ(CurveDutyAt(zeros, 50), 0);
    const ControllerCurvePoints unordered{{70, 40, 40, 90}, {200, 10, 20, 255}};
    EXPECT_EQ(CurveDutyAt(unordered, 30), 200);
    // 65 is still below the first point's 70, so the first duty of 200 holds even though a later
    // step covers 65.
    EXPECT_EQ(CurveDutyAt(unordered, 65), 200);
    EXPECT_EQ(CurveDutyAt(unordered, 80), 208);  // the one rising step, 40..90: 20 + 40/50 * 235
    // 95 is above the last point at 90, so the last duty, 255, applies.
    EXPECT_EQ(CurveDutyAt(unordered, 95), 255);
}

TEST(SimTach, ReadoutFormulaGivesBackTheFanSpeed)
{
    for (double rpm : {180.0, 500.0, 900.0, 1500.0, 2300.0, 3766.0, 5000.0}) {
        // Converting registers to speed and back must land within half a percent over the whole
        // range.
        const TachRegisters tach = TachRegistersForRpm(rpm);
        EXPECT_NEAR(RpmFromTachRegisters(tach.high, tach.low), rpm, rpm * 0.005) << rpm;
    }
}

TEST(SimTach, KnownReadingAndStoppedFan)
{
    EXPECT_NEAR(RpmFromTachRegisters(10, 0x40), 3766.0, 1.0);  // count 328
    const TachRegisters stopped = TachRegistersForRpm(0.0);
    EXPECT_EQ(stopped.high, 0);
    EXPECT_EQ(stopped.low, 0);
    // All-zero registers read as 0 rpm instead of dividing by a zero count.
    EXPECT_EQ(RpmFromTachRegisters(0, 0), 0.0f);
    const TachRegisters crawl = TachRegistersForRpm(20.0);  // too slow to count: largest count
    EXPECT_EQ(crawl.high, 0xFF);
    EXPECT_EQ(crawl.low, 0xFF);
}

TEST(SimFan, FollowsDutyWithLag)
{
    FanParams params;
    params.maxRpm = 3000;
    params.minRpm = 600;
    params.spinUpSeconds = 2.0;
    FanModel fan(params);
    fan.Advance(0.5, 2.0);  // one time constant
    // Duty 0.5 of 3000 targets 1500, above the 600 minimum. After one 2-second time constant the
    // fan has covered 1 - e^-1 of the way, about 948 rpm.
    EXPECT_NEAR(fan.Rpm(), 1500.0 * (1.0 - std::exp(-1.0)), 1.0);
    for (int i = 0; i < 200; ++i) {
        fan.Advance(0.5, 0.1);
    }
    // 20 more seconds is ten time constants, which is enough to settle within 1 rpm.
    EXPECT_NEAR(fan.Rpm(), 1500.0, 1.0);
}

TEST(SimFan, HybridFanStopsBelowMinimumOthersCrawl)
{
    FanParams params;
    params.maxRpm = 3000;
    params.minRpm = 600;
    struct Case { bool hybrid; double duty; double settled; };
    const Case cases[] = {
        {true, 0.19, 0.0}, {true, 0.0, 0.0}, {true, 0.2, 600.0},
        {false, 0.1, 600.0}, {false, 0.0, 600.0}, {false, 1.0, 3000.0},
    };
    for (const Case& c : cases) {
        params.hybridStop = c.hybrid;
        // Each fan starts at 2000 rpm and runs 60 simulated seconds before the check.
        FanModel fan(params, 2000.0);
        for (int i = 0; i < 600; ++i) {
            fan.Advance(c.duty, 0.1);
        }
        EXPECT_NEAR(fan.Rpm(), c.settled, 1.0) << c.hybrid << " " << c.duty;
        // Stopped is true only in the cases that settle at zero.
        EXPECT_EQ(fan.Stopped(), c.settled == 0.0);
    }
}

TEST(SimThermal, RisesWithLoadFallsWithFans)
{
    ThermalParams params;
    const ThermalModel model(params);
    // The inputs are load, then fan 1 and fan 2 duty as fractions.
    ThermalInputs idle{0.0, 0.3, 0.3};
    ThermalInputs busy{100.0, 0.3, 0.3};
    ThermalInputs busyFast{100.0, 1.0, 1.0};
    EXPECT_GT(model.SteadyGpu(busy), model.SteadyGpu(idle) + 20.0);
    EXPECT_GT(model.SteadyGpu(busy), model.SteadyGpu(busyFast) + 20.0);
    EXPECT_GT(model.SteadyBoard(busy), model.SteadyBoard(busyFast) + 10.0);
    // Fan 2 cools the power stage more than fan 1 does, fan 1 the GPU more.
    EXPECT_LT(model.SteadyBoard({50.0, 0.3, 0.9}), model.SteadyBoard({50.0, 0.9, 0.3}));
    EXPECT_LT(model.SteadyGpu({50.0, 0.9, 0.3}), model.SteadyGpu({50.0, 0.3, 0.9}));
}

TEST(SimThermal, FirstOrderApproachToSteadyState)
{
    ThermalParams params;
    // Both temperatures start at ambient, so the lag can be measured from there.
    ThermalModel model(params, params.ambient, params.ambient);
    const ThermalInputs in{60.0, 0.5, 0.5};
    const double target = model.SteadyGpu(in);
    // After one GPU time constant the GPU has covered 1 - e^-1 of the gap to its steady value.
    model.Advance(in, params.gpuSeconds);
    EXPECT_NEAR(model.Gpu(), params.ambient + (target - params.ambient) * (1.0 - std::exp(-1.0)), 0.01);
    // 500 further seconds settle both the GPU and the board.
    for (int i = 0; i < 100; ++i) {
        model.Advance(in, 5.0);
    }
    EXPECT_NEAR(model.Gpu(), target, 0.01);
    EXPECT_NEAR(model.Board(), model.SteadyBoard(in), 0.01);
}

}  // namespace
}  // namespace sim
