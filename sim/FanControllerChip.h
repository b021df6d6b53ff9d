#pragma once
// The board's fan controller as the drivers' I2C transfers see it: a bank of
// one-byte registers, some of which the chip drives itself (board temperature,
// tachometer, the duty it follows in automatic mode).
#include <array>
#include <cstdint>

#include "gpu/fancontroller/ControllerRegisters.h"

namespace sim {

struct ControllerCurvePoints {
    std::array<uint8_t, 4> temperature;  // degrees Celsius, 0x80..0x83
    std::array<uint8_t, 4> duty;          // 0..255, 0x85..0x88
};

// The curve a board leaves the factory with: quiet when idle, full speed near the
// power stage's limit.
ControllerCurvePoints FactoryCurve();

// Duty the chip drives at a given board temperature: flat outside the curve's ends,
// linear between neighbouring points. Points need not be ordered (a curve written
// back from a failed capture is all zeros); a step that does not rise in
// temperature is skipped, so nothing divides by zero.
uint8_t CurveDutyAt(const ControllerCurvePoints& curve, int boardTemperature);

// Tachometer readout: hi holds count bits 12..5, the upper five bits of lo count
// bits 4..0 and its lower three bits an eighth-count fraction, with
// rpm = 1350000 / count * 0.915. A stopped fan reads zero in both registers; a fan
// too slow to measure saturates at the largest count.
struct TachRegisters {
    uint8_t high;
    uint8_t low;
};
TachRegisters TachRegistersForRpm(double rpm);
// The readout formula, single precision step by step; 0 for a zero count.
float RpmFromTachRegisters(uint8_t high, uint8_t low);

class FanControllerChip {
public:
    explicit FanControllerChip(const ControllerCurvePoints& powerOnCurve = FactoryCurve());

    uint8_t Read(uint8_t reg) const;
    // Writes to the measurement registers are ignored, as the chip drives them.
    void Write(uint8_t reg, uint8_t value);

    bool IsAutomatic() const { return registers_[kRegFan2Mode] != kFan2ModeManual; }
    ControllerCurvePoints Curve() const;
    // The duty fan 2 runs at now: the curve's in automatic mode, else the duty register.
    uint8_t OutputDuty() const;

    // Measurements the board feeds the chip.
    void MeasureBoardTemperature(double celsius);
    void MeasureFanRpm(double rpm);

    // Raw bank for saving and restoring the chip across processes. In the bank,
    // 0x60 is the last duty written (the manual duty), whatever the mode.
    const std::array<uint8_t, 256>& Bank() const { return registers_; }
    void LoadBank(const std::array<uint8_t, 256>& bank) { registers_ = bank; }

private:
    std::array<uint8_t, 256> registers_{};
};

}  // namespace sim
