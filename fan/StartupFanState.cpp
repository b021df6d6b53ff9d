/*
 * Decides the window's starting fan modes, slider ranges and texts from the readings alone. Fan
 * 1's slider starts at 26 on a non-special NVIDIA card and at 30 elsewhere. Every position is
 * clamped into its slider's range. Fan 2's mode depends on whether the saved controller curve is
 * flat.
 */
#include "fan/StartupFanState.h"

#include <algorithm>

#include "fan/Monitoring.h"
#include "gpu/fancontroller/DutyConversion.h"

namespace {

constexpr int32_t kSliderMax = 100;
constexpr int32_t kSliderMin = 30;
// NVIDIA's driver runs fan 1 down to 26 %, except on the special card.
constexpr int32_t kNvidiaFan1SliderMin = 26;

StartupSlider Slider(int32_t rangeMin, int32_t position)
{
    return {rangeMin, kSliderMax, std::clamp(position, rangeMin, kSliderMax)};
}

bool IsFlat(const ControllerCurve& curve)
{
    // Every duty equals the first one: a fixed duty, so fan 2 starts manual.
    return std::all_of(curve.duty.begin(), curve.duty.end(), [&](int32_t d) { return d == curve.duty[0]; });
}

}  // namespace

StartupFanState DecideStartupFanState(const StartupReadings& readings)
{
    StartupFanState state;
    const int32_t fan1Min = readings.nvidia && !readings.specialCard ? kNvidiaFan1SliderMin : kSliderMin;
    state.slider[0] = Slider(fan1Min, readings.fan1Percent);
    state.fan1Text = std::to_wstring(readings.fan1Percent);

    const float fan2Percent = DutyByteToPercent(readings.fan2DutyByte);
    // The cast truncates while FormatWhole rounds, so the slider position and the text can differ
    // by one before clamping.
    state.slider[1] = Slider(kSliderMin, static_cast<int32_t>(fan2Percent));
    state.fan2Text = FormatWhole(fan2Percent);

    bool fan1HeldByProgram = false;
    if (!readings.nvidia) {
        state.fan1Automatic = true;
    } else if (readings.coolerPolicy == kCoolerPolicyAutomatic ||
               readings.coolerPolicy == kCoolerPolicyAutomaticDefault) {
        state.fan1Automatic = true;
    } else if (readings.coolerPolicy == kCoolerPolicyManual) {
        state.fan1Automatic = false;
        // Only the manual NVIDIA policy counts as held by the program. An unknown policy leaves
        // fan1Automatic empty and does not activate RESET on its own.
        fan1HeldByProgram = true;
    }

    state.fan2Automatic = !IsFlat(readings.savedCurve);
    state.resetActive = fan1HeldByProgram || !state.fan2Automatic;
    return state;
}
