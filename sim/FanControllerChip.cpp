/*
 * Models the fan controller's register bank and the conversions it uses. The constructor loads a
 * power-on curve and sets automatic mode. Write stores any byte except in the three measurement
 * registers, which only MeasureBoardTemperature and MeasureFanRpm set. Read returns the stored
 * byte, except for the fan 2 duty register, which reports OutputDuty. In automatic mode that duty
 * comes from CurveDutyAt, applied to the curve registers and the board temperature register.
 */
#include "sim/FanControllerChip.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
// 1350000 * 0.915 = 1235250, so count = 1235250 / rpm.
constexpr double kTachConstant = 1350000.0 * 0.915;
constexpr int kTachRawMax = 0xFFFF;  // the count in eighths, as the two registers hold it
}  // namespace

ControllerCurvePoints FactoryCurve()
{
    // 30 % at 40 C rising to full speed at 85 C.
    return ControllerCurvePoints{{40, 55, 70, 85}, {77, 115, 178, 255}};
}

uint8_t CurveDutyAt(const ControllerCurvePoints& curve, int boardTemperature)
{
    const auto& t = curve.temperature;
    const auto& d = curve.duty;
    if (boardTemperature <= t[0]) {
        return d[0];
    }
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i + 1] <= t[i]) {
            continue;
        }
        // Only rising steps interpolate. Example: the factory curve at 62 C gives fraction 7/15,
        // and 115 + 0.467 * 63 rounds to 144.
        if (boardTemperature >= t[i] && boardTemperature < t[i + 1]) {
            const double fraction = static_cast<double>(boardTemperature - t[i]) / (t[i + 1] - t[i]);
            return static_cast<uint8_t>(std::lround(d[i] + fraction * (d[i + 1] - d[i])));
        }
    }
    // The last duty applies at or above the last temperature, or when no step contains the
    // temperature (an all-zero curve above 0).
    return d[3];
}

TachRegisters TachRegistersForRpm(double rpm)
{
    if (!(rpm > 0.0)) {
        return TachRegisters{0, 0};
    }
    // The count is kept in eighths. 2000 rpm gives round(8 * 1235250 / 2000) = 4941, stored as
    // high 19 and low 77. Very fast fans clamp to 1 and very slow ones to 65535.
    const double raw = std::round(8.0 * kTachConstant / rpm);
    const int clamped = static_cast<int>(std::clamp(raw, 1.0, static_cast<double>(kTachRawMax)));
    return TachRegisters{static_cast<uint8_t>(clamped >> 8), static_cast<uint8_t>(clamped & 0xFF)};
}

float RpmFromTachRegisters(uint8_t high, uint8_t low)
{
    // high*32 + low/8 turns the eighths back into a count. For 19 and 77 that is 617.625, and
    // 1350000 / 617.625 * 0.915 gives about 2000.
    const float count = static_cast<float>(high) * 32.0f + static_cast<float>(low) * 0.125f;
    if (count == 0.0f) {
        return 0.0f;
    }
    const float quotient = 1350000.0f / count;
    return quotient * 0.915f;
}

FanControllerChip::FanControllerChip(const ControllerCurvePoints& powerOnCurve)
{
    for (size_t i = 0; i < 4; ++i) {
        registers_[kRegCurveTemperature0 + i] = powerOnCurve.temperature[i];
        registers_[kRegCurveDuty0 + i] = powerOnCurve.duty[i];
    }
    // The duty register starts at the first curve duty. Read hides it while automatic mode is on.
    registers_[kRegFan2Mode] = kFan2ModeAutomatic;
    registers_[kRegFan2Duty] = powerOnCurve.duty[0];
}

uint8_t FanControllerChip::Read(uint8_t reg) const
{
    // Reading the duty register shows the duty in effect, so in automatic mode the stored (last
    // written) value is not visible.
    if (reg == kRegFan2Duty) {
        return OutputDuty();
    }
    return registers_[reg];
}

void FanControllerChip::Write(uint8_t reg, uint8_t value)
{
    switch (reg) {
    case kRegBoardTemperature:
    case kRegTachCountHigh:
    case kRegTachCountLow:
        return;
    default:
        registers_[reg] = value;
    }
}

ControllerCurvePoints FanControllerChip::Curve() const
{
    ControllerCurvePoints curve{};
    for (size_t i = 0; i < 4; ++i) {
        curve.temperature[i] = registers_[kRegCurveTemperature0 + i];
        curve.duty[i] = registers_[kRegCurveDuty0 + i];
    }
    return curve;
}

uint8_t FanControllerChip::OutputDuty() const
{
    if (IsAutomatic()) {
        return CurveDutyAt(Curve(), registers_[kRegBoardTemperature]);
    }
    return registers_[kRegFan2Duty];
}

void FanControllerChip::MeasureBoardTemperature(double celsius)
{
    // The reading is rounded and clamped to a byte: -3.2 reads 0 and 300 reads 255.
    const double clamped = std::clamp(std::round(celsius), 0.0, 255.0);
    registers_[kRegBoardTemperature] = static_cast<uint8_t>(clamped);
}

void FanControllerChip::MeasureFanRpm(double rpm)
{
    const TachRegisters tach = TachRegistersForRpm(rpm);
    registers_[kRegTachCountHigh] = tach.high;
    registers_[kRegTachCountLow] = tach.low;
}

}  // namespace sim
