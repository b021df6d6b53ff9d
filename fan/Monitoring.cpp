/*
 * Runs one monitoring tick. A vendor-specific reader stores the GPU, board, fan-1 and fan-2 texts
 * in ControllerState and fills the readouts. On the special NVIDIA card, the take-over thresholds
 * are then checked. Last, the sliders and edit boxes of automatic fans are set from the stored
 * duty texts. The order matters because CheckTakeOver parses the temperature texts and
 * FollowReadings parses the duty texts that the readers just wrote. A vendor name other than "AMD"
 * or "NVIDIA" reads nothing, but still follows the earlier stored texts and requests a redraw.
 */
#include "fan/Monitoring.h"

#include <algorithm>
#include <cstdio>

#include "adapters/TextHelpers.h"
#include "fan/ManualControl.h"
#include "fan/SmartFan.h"
#include "gpu/fancontroller/ControllerRegisters.h"
#include "gpu/fancontroller/DutyConversion.h"

namespace {

// These are degrees, compared inclusively. A GPU at 85 or a board at 90 triggers the take-over,
// and both at or below 70 give the Auto buttons back. Between those values, nothing changes.
constexpr int32_t kTakeOverGpu = 85;
constexpr int32_t kTakeOverBoard = 90;
constexpr int32_t kGiveBackBoth = 70;

bool HasFanStopIndicators(const std::wstring& skin)
{
    return skin == L"red" || skin == L"dual";
}

std::wstring WithPercent(const std::wstring& text)
{
    // Only the readout gets the percent sign. The state keeps the bare number, which the fan-stop
    // check and FollowReadings parse.
    return text + L"%";
}

std::wstring BoardTemperatureText(uint8_t reading)
{
    return FormatWhole(static_cast<float>(reading));
}

// Fan 2's readout on the special card: never above 100, and a fan running that slowly
// is shown stopped.
float SpecialCardFan2Percent(float percent)
{
    // A raw 120 shows as 100 and a raw 5 shows as 0. Because of this order, any value up to 7 ends
    // at 0.
    if (percent >= 100.0f) {
        percent = 100.0f;
    }
    if (percent <= 7.0f) {
        percent = 0.0f;
    }
    return percent;
}

void ReadAmd(ControllerState& state, const AdapterTable& table, GpuBackend& gpu, ViewUpdate& update)
{
    const std::wstring& skin = SelectedSkin(state, table);
    const GpuTarget card = gpu.ReadingTarget(table);

    state.m_strGpuTemp = gpu.ReadGpuTemperatureText(table, 0);
    update.readouts.gpuTemperature = state.m_strGpuTemp;
    // The board temperature is stored but never shown. CheckTakeOver reads it from the state.
    state.m_strBoardTemp = BoardTemperatureText(gpu.ReadControllerByte(table, card, kRegBoardTemperature));

    state.m_strFan1Duty = gpu.ReadFan1DutyText(table);
    update.readouts.dutyLeft = WithPercent(state.m_strFan1Duty);
    // The yallow skin shows fan 1's duty in both the left and the right readout.
    if (skin == L"yallow") {
        update.readouts.dutyRight = WithPercent(state.m_strFan1Duty);
    }
    if (HasFanStopIndicators(skin)) {
        update.readouts.fanStopLeft = FanStopIndicator(static_cast<float>(LenientToInt(state.m_strFan1Duty)));
    }

    // On AMD, fan 2's duty comes from the controller's duty register, converted from a byte to a
    // percent.
    const float fan2 = DutyByteToPercent(gpu.ReadControllerByte(table, card, kRegFan2Duty));
    state.m_strFan2Duty = FormatWhole(fan2);
    update.readouts.dutyCentre = WithPercent(state.m_strFan2Duty);
    if (HasFanStopIndicators(skin)) {
        update.readouts.fanStopRight = FanStopIndicator(fan2);
    }
}

void ReadNvidia(ControllerState& state, const AdapterTable& table, GpuBackend& gpu, ViewUpdate& update)
{
    const std::wstring& skin = SelectedSkin(state, table);
    const GpuTarget card = gpu.ReadingTarget(table);
    const bool special = state.m_bSpecialCard != 0;

    state.m_strGpuTemp = gpu.ReadGpuTemperatureText(table, 0);
    update.readouts.gpuTemperature = state.m_strGpuTemp;
    state.m_strBoardTemp = BoardTemperatureText(gpu.ReadControllerByte(table, card, kRegBoardTemperature));

    state.m_strFan1Duty = gpu.ReadFan1DutyText(table);
    // On the special card, a cooler level of exactly "1" is shown as 0.
    if (special && state.m_strFan1Duty == L"1") {
        state.m_strFan1Duty = L"0";
    }
    update.readouts.dutyLeft = WithPercent(state.m_strFan1Duty);
    update.readouts.dutyRight = WithPercent(state.m_strFan1Duty);
    if (HasFanStopIndicators(skin)) {
        update.readouts.fanStopLeft = FanStopIndicator(static_cast<float>(LenientToInt(state.m_strFan1Duty)));
    }

    const uint8_t tachHigh = gpu.ReadControllerByte(table, card, kRegTachCountHigh);
    const uint8_t tachLow = gpu.ReadControllerByte(table, card, kRegTachCountLow);
    const float rpm = TachCountToRpm(TachCount(tachHigh, tachLow));
    const int32_t slot = std::clamp(state.m_nSelectedAdapter, 0, kMaxAdapterSlots - 1);
    // A nonzero nvTransDuty for the selected slot takes fan 2's percent from the tachometer's RPM
    // instead of the duty register.
    const bool fromTachometer = table.nvTransDuty[static_cast<size_t>(slot)] != 0;
    float fan2 = fromTachometer ? RpmToFan2Percent(rpm)
                                : DutyByteToPercent(gpu.ReadControllerByte(table, card, kRegFan2Duty));

    // While fan 2 runs at a fixed duty the readout keeps the duty last sent.
    if (gpu.ReadControllerByte(table, card, kRegFan2Mode) != kFan2ModeManual) {
        // In manual mode, m_strFan2Duty keeps its earlier value. The fan-stop indicator below
        // still uses the freshly read fan2.
        if (special) {
            fan2 = SpecialCardFan2Percent(fan2);
        }
        state.m_strFan2Duty = FormatWhole(fan2);
    }
    update.readouts.dutyCentre = WithPercent(state.m_strFan2Duty);
    if (HasFanStopIndicators(skin)) {
        update.readouts.fanStopRight = FanStopIndicator(fan2);
    }
}

void TakeOver(ControllerState& state, const AdapterTable& table, const ControlsSnapshot& controls, GpuBackend& gpu,
              const FanCommandSeams& seams, ViewUpdate& update)
{
    // The take-over is built in its own update so ApplyFanSettings already sees both fans
    // automatic, and its changes lay over the mode changes. The Auto buttons are disabled only
    // after that merge, so nothing APPLY returns can enable them again.
    ViewUpdate takeOver;
    takeOver.background = ImageRole::BackgroundNeutral;
    state.m_bFan1Auto = 1;
    state.m_bFan2Auto = 1;
    for (const Fan fan : {Fan::One, Fan::Two}) {
        takeOver[fan].sliderEnabled = false;
        takeOver[fan].editEnabled = false;
        takeOver[fan].autoImage = ImageRole::AutoLit;
    }
    takeOver.Merge(ApplyFanSettings(state, table, controls, gpu, seams));
    for (const Fan fan : {Fan::One, Fan::Two}) {
        takeOver[fan].autoEnabled = false;
    }
    update.Merge(takeOver);
}

void CheckTakeOver(ControllerState& state, const AdapterTable& table, const ControlsSnapshot& controls,
                   GpuBackend& gpu, const FanCommandSeams& seams, ViewUpdate& update)
{
    // The take-over is skipped only when both fans are automatic. A single manual fan is enough
    // for a hot card to trigger it.
    const TakeOverAction action =
        DecideTakeOver(LenientToInt(state.m_strGpuTemp), LenientToInt(state.m_strBoardTemp),
                       state.m_bFan1Auto != 0 && state.m_bFan2Auto != 0);
    if (action == TakeOverAction::TakeOver) {
        TakeOver(state, table, controls, gpu, seams, update);
    } else if (action == TakeOverAction::GiveAutoButtonsBack && !controls.smartFanChecked) {
        // While the Smart Fan box is checked the box keeps the Auto buttons disabled.
        update[Fan::One].autoEnabled = true;
        update[Fan::Two].autoEnabled = true;
    }
}

void FollowReadings(const ControllerState& state, const ControlsSnapshot& controls, ViewUpdate& update)
{
    for (const Fan fan : {Fan::One, Fan::Two}) {
        if (AutoFlag(state, fan) == 0) {
            continue;
        }
        const std::wstring& reading = fan == Fan::One ? state.m_strFan1Duty : state.m_strFan2Duty;
        const FanControlsSnapshot& now = controls[fan];
        const int32_t value = LenientToInt(reading);
        // Example: with a range of 30..100, a reading of 15 puts the slider at 30 while the edit
        // box shows the raw text "15".
        update[fan].sliderPosition = value > now.sliderMax ? now.sliderMax : value < now.sliderMin ? now.sliderMin : value;
        update[fan].editText = reading;
        // An automatic fan's slider and edit box are disabled on every tick, not only when its
        // mode changes.
        update[fan].sliderEnabled = false;
        update[fan].editEnabled = false;
    }
}

} // namespace

std::wstring FormatWhole(float value)
{
    char text[64];
    // "%.0f" rounds to a whole number, so 37.6 gives "38". The output has no decimal point, and
    // each byte is widened to one wide character.
    std::snprintf(text, sizeof(text), "%.0f", static_cast<double>(value));
    std::wstring wide;
    for (const char* c = text; *c != '\0'; ++c) {
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
    return wide;
}

TakeOverAction DecideTakeOver(int32_t gpuTemperature, int32_t boardTemperature, bool bothFansAutomatic)
{
    // Example: a GPU at 86 with the board at 60 and one fan manual gives TakeOver. A GPU at 75
    // with the board at 60 gives None. Both at 70 gives GiveAutoButtonsBack.
    if (gpuTemperature >= kTakeOverGpu || boardTemperature >= kTakeOverBoard) {
        return bothFansAutomatic ? TakeOverAction::None : TakeOverAction::TakeOver;
    }
    if (gpuTemperature <= kGiveBackBoth && boardTemperature <= kGiveBackBoth) {
        return TakeOverAction::GiveAutoButtonsBack;
    }
    return TakeOverAction::None;
}

ViewUpdate RunMonitorTick(ControllerState& state, const AdapterTable& table, const ControlsSnapshot& controls,
                          GpuBackend& gpu, const FanCommandSeams& seams)
{
    ViewUpdate update;
    // The vendor name must match exactly. Only NVIDIA runs the take-over check, and only on the
    // special card.
    if (table.vendorName == L"AMD") {
        ReadAmd(state, table, gpu, update);
    } else if (table.vendorName == L"NVIDIA") {
        ReadNvidia(state, table, gpu, update);
        if (state.m_bSpecialCard != 0) {
            CheckTakeOver(state, table, controls, gpu, seams, update);
        }
    }
    FollowReadings(state, controls, update);
    // A redraw is requested on every tick, whether or not anything changed.
    update.redrawWindow = true;
    return update;
}
