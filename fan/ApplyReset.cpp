#include "fan/ApplyReset.h"

#include "adapters/TextHelpers.h"
#include "fan/ManualControl.h"
#include "fan/SmartFan.h"
#include "gpu/fancontroller/DutyConversion.h"
#include "gpu/nvidia/NvDutyTranslation.h"

namespace {

bool IsAmd(const AdapterTable& table)
{
    return table.vendorName == L"AMD";
}

// The edit box text APPLY works with: what Enter left in it, or what it held.
const std::wstring& EditTextAfter(const ViewUpdate& confirmed, const ControlsSnapshot& controls, Fan fan)
{
    const auto& text = confirmed[fan].editText;
    return text ? *text : controls[fan].editText;
}

void DisableUlpsBeforeFanCommands(const ControllerState& state, const AdapterTable& table,
                                  const FanCommandSeams& seams)
{
    if (IsAmd(table) && table.UlpsPendingDisable != 0 && state.m_nBackendAdapterCount > 0 && seams.disableUlps) {
        seams.disableUlps();
    }
}

// Fan 1 at the first edit box's duty, fan 2 at m_strFan2Duty, or automatic.
void SendModesAndDuties(ControllerState& state, const AdapterTable& table, const ViewUpdate& confirmed,
                        const ControlsSnapshot& controls, GpuBackend& gpu, const FanCommandSeams& seams)
{
    const int32_t fan1Percent = LenientToInt(EditTextAfter(confirmed, controls, Fan::One));
    gpu.SetFan1OnTargets(state, table, state.m_bFan1Auto != 0, fan1Percent);

    if (state.m_bFan2Auto != 0) {
        gpu.SetFan2AutomaticOnTargets(state, table, seams.sleepMs);
        return;
    }
    const int32_t requested = LenientToInt(state.m_strFan2Duty);
    const int32_t percent = IsAmd(table) ? requested : TranslateNvDuty(table.NvDutyTranslationTable, requested);
    gpu.SetFan2ManualOnTargets(state, table, PercentToDutyByte(percent));
}

} // namespace

bool CardReachable(const ControllerState& state)
{
    return state.m_bSupported != 0 && state.m_bDriverReady != 0;
}

ViewUpdate ApplyFanSettings(ControllerState& state, const AdapterTable& table, const ControlsSnapshot& controls,
                            GpuBackend& gpu, const FanCommandSeams& seams)
{
    ViewUpdate update = ConfirmTypedDuties(state, controls);
    const ViewUpdate confirmed = update;

    update.background = ImageRole::BackgroundNeutral;
    state.m_bFan1SliderMoved = 0;
    state.m_bFan2SliderMoved = 0;

    const bool reachable = CardReachable(state);
    const bool startsSmartFan = controls.smartFanChecked && state.m_bHasSmartCurves != 0;
    if (reachable && (startsSmartFan || !controls.smartFanChecked)) {
        // Before the first fan command: the smart fan's ticks send fan commands too.
        DisableUlpsBeforeFanCommands(state, table, seams);
    }
    if (controls.smartFanChecked) {
        state.m_bFan1Auto = 0;
        state.m_bFan2Auto = 0;
        state.m_bSmartFanApplied = 1;
        if (startsSmartFan) {
            update.smartFanTimer = TimerChange::Start;
        }
    } else {
        if (state.m_bHasSmartCurves != 0) {
            update.smartFanTimer = TimerChange::Stop;
            SmartFanStopped(state);
        }
        if (state.m_bFan2Auto == 0) {
            // The duty fan 2 is given is what its readout shows while it runs fixed.
            state.m_strFan2Duty = EditTextAfter(confirmed, controls, Fan::Two);
        }
        if (reachable) {
            SendModesAndDuties(state, table, confirmed, controls, gpu, seams);
        }
    }

    update.applyEnabled = false;
    update.applyImage = ImageRole::ApplyInactive;
    const bool nothingToReset = state.m_bFan1Auto != 0 && state.m_bFan2Auto != 0 && state.m_bSmartFanApplied == 0;
    update.resetEnabled = !nothingToReset;
    update.resetImage = nothingToReset ? ImageRole::ResetInactive : ImageRole::ResetActive;
    return update;
}

ViewUpdate ResetFanControl(ControllerState& state, const AdapterTable& table, const ControlsSnapshot& controls,
                           GpuBackend& gpu)
{
    ViewUpdate update;
    update.background = ImageRole::BackgroundNeutral;
    state.m_bFan1SliderMoved = 0;
    state.m_bFan2SliderMoved = 0;

    // The smart fan stops whether or not its box is still checked: unchecking the
    // box alone leaves it running, and it would take the fans back a second later.
    update.smartFanTimer = TimerChange::Stop;
    SmartFanStopped(state);
    if (controls.smartFanChecked) {
        update.smartFanChecked = false;
        // As when the user unchecks the box: the Auto buttons it disabled come back.
        for (const Fan fan : {Fan::One, Fan::Two}) {
            update[fan].autoEnabled = true;
            update[fan].autoImage = ImageRole::AutoLit;
        }
    }

    for (const Fan fan : {Fan::One, Fan::Two}) {
        if (AutoFlag(state, fan) != 0) {
            continue;
        }
        AutoFlag(state, fan) = 1;
        update[fan].sliderEnabled = false;
        update[fan].editEnabled = false;
        update[fan].autoEnabled = true;
        update[fan].autoImage = ImageRole::AutoLit;
    }

    if (CardReachable(state)) {
        gpu.RestoreFanControl(state, table);
    }

    update.applyEnabled = false;
    update.applyImage = ImageRole::ApplyInactive;
    update.resetEnabled = false;
    update.resetImage = ImageRole::ResetInactive;
    return update;
}
