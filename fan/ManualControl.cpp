/*
 * Turns the user's per-fan actions into controller-state changes and a ViewUpdate, and never talks
 * to the card. Each entry point starts from an empty update, so only the controls it names change.
 * The fan's mode and its per-fan flags are read and written through AutoFlag, SliderMovedFlag,
 * EditingFlag and EditClearPendingFlag. Range checks and text conversions use the ControlsSnapshot
 * passed in, not the state.
 */
#include "fan/ManualControl.h"

#include <algorithm>

#include "adapters/TextHelpers.h"

namespace {

Fan Other(Fan fan)
{
    return fan == Fan::One ? Fan::Two : Fan::One;
}

ImageRole HighlightedBackground(Fan fan)
{
    return fan == Fan::One ? ImageRole::BackgroundFan1Highlighted : ImageRole::BackgroundFan2Highlighted;
}

void ActivateApply(ViewUpdate& update)
{
    update.applyEnabled = true;
    update.applyImage = ImageRole::ApplyActive;
}

void DisableSliderAndEdit(ViewUpdate& update, Fan fan)
{
    update[fan].sliderEnabled = false;
    update[fan].editEnabled = false;
}

} // namespace

const std::wstring& SelectedSkin(const ControllerState& state, const AdapterTable& table)
{
    // The selected index is clamped into the slot range. A selection of -1 therefore reads slot 0
    // instead of indexing outside skinName.
    const int32_t slot = std::clamp(state.m_nSelectedAdapter, 0, kMaxAdapterSlots - 1);
    return table.skinName[static_cast<size_t>(slot)];
}

ViewUpdate ToggleFanMode(ControllerState& state, Fan fan, const ControlsSnapshot& controls)
{
    ViewUpdate update;
    ActivateApply(update);
    FanControlsUpdate& mine = update[fan];
    // A nonzero flag means the fan is automatic, so this branch switches it to manual.
    if (AutoFlag(state, fan) != 0) {
        update.background = HighlightedBackground(fan);
        AutoFlag(state, fan) = 0;
        mine.sliderEnabled = true;
        mine.editEnabled = true;
        // The slider keeps its position; only a value outside its range is replaced.
        const FanControlsSnapshot& now = controls[fan];
        const int32_t typed = LenientToInt(now.editText);
        // With a range of 30..100, the text "12" is replaced by "30" and "150" by "100". A text
        // that is already in range gets no editText, so the box keeps what was typed.
        if (typed < now.sliderMin) {
            mine.editText = std::to_wstring(now.sliderMin);
        } else if (typed > now.sliderMax) {
            mine.editText = std::to_wstring(now.sliderMax);
        }
        mine.autoImage = ImageRole::AutoDark;
    } else {
        update.background = ImageRole::BackgroundNeutral;
        AutoFlag(state, fan) = 1;
        DisableSliderAndEdit(update, fan);
        mine.autoImage = ImageRole::AutoLit;
    }
    return update;
}

ViewUpdate SliderMoving(ControllerState& state, Fan fan, const ControlsSnapshot& controls)
{
    ViewUpdate update;
    // Only the first move after the moved flag was cleared highlights the fan and activates APPLY;
    // later moves only update the text. Setting this fan's flag and clearing the other fan's makes
    // the highlight follow the fan dragged last. SyncEditFromSlider reads the same flag.
    if (AutoFlag(state, fan) == 0 && SliderMovedFlag(state, fan) == 0) {
        update.background = HighlightedBackground(fan);
        SliderMovedFlag(state, fan) = 1;
        SliderMovedFlag(state, Other(fan)) = 0;
        ActivateApply(update);
    }
    update[fan].editText = std::to_wstring(controls[fan].sliderPosition);
    return update;
}

ViewUpdate ConfirmTypedDuties(ControllerState& state, const ControlsSnapshot& controls)
{
    ViewUpdate update;
    state.m_bFan1Editing = 0;
    state.m_bFan2Editing = 0;
    update.focusApply = true;
    for (const Fan fan : {Fan::One, Fan::Two}) {
        if (AutoFlag(state, fan) != 0) {
            continue;  // an automatic fan's box follows the readings
        }
        const FanControlsSnapshot& now = controls[fan];
        const int32_t typed = LenientToInt(now.editText);
        // Both bounds are inclusive. With a range of 30..100, "30" stays 30, "5" becomes 30, and
        // both "100" and "250" become 100.
        const int32_t held = typed <= now.sliderMin ? now.sliderMin : typed >= now.sliderMax ? now.sliderMax : typed;
        update[fan].sliderPosition = held;
        update[fan].editText = std::to_wstring(held);
    }
    ActivateApply(update);
    // EditBoxClicked stopped timer 1. Restarting it here lets dragged sliders feed their edit
    // boxes again.
    update.editSyncTimer = TimerChange::Start;
    return update;
}

ViewUpdate SmartFanBoxSwitched(ControllerState& state, bool checked)
{
    ViewUpdate update;
    update.smartFanChecked = checked;
    for (const Fan fan : {Fan::One, Fan::Two}) {
        DisableSliderAndEdit(update, fan);
        update[fan].autoEnabled = !checked;
        update[fan].autoImage = checked ? ImageRole::AutoDarkSmartFanBox : ImageRole::AutoLitSmartFanBox;
        if (!checked) {
            // The Auto buttons now show both fans automatic with their sliders off:
            // the modes must say the same, or the next APPLY would fix both fans at
            // whatever the disabled edit boxes last held.
            AutoFlag(state, fan) = 1;
        }
    }
    ActivateApply(update);
    return update;
}

ViewUpdate EditBoxClicked(ControllerState& state, Fan fan, const ControlsSnapshot& controls)
{
    ViewUpdate update;
    // Stopping timer 1 keeps SyncEditFromSlider from overwriting the text while the user types.
    update.editSyncTimer = TimerChange::Stop;
    update[fan].editText = std::to_wstring(LenientToInt(controls[fan].editText));
    update[fan].focusEdit = true;
    EditingFlag(state, fan) = 1;
    EditClearPendingFlag(state, fan) = 1;
    return update;
}

ViewUpdate SyncEditFromSlider(const ControllerState& state, const ControlsSnapshot& controls)
{
    ViewUpdate update;
    for (const Fan fan : {Fan::One, Fan::Two}) {
        // The break means fan 1 wins if both manual sliders are flagged. Fan 2 is synced only when
        // fan 1 does not qualify.
        if (AutoFlag(state, fan) == 0 && SliderMovedFlag(state, fan) != 0) {
            update[fan].editText = std::to_wstring(controls[fan].sliderPosition);
            break;
        }
    }
    return update;
}

bool IsAcceptedEditChar(wchar_t c)
{
    // Backspace is let through so digits can be deleted. Every other character, including other
    // control characters, is rejected.
    return (c >= L'0' && c <= L'9') || c == L'\b';
}

std::optional<Fan> FanOfClickArea(ClickArea area, const std::wstring& skinName)
{
    // Under "yallow", every area except the centre zone and the centre duty belongs to fan 1.
    // Under "red", the centre zone belongs to no fan. Any other skin name yields nothing.
    if (skinName == L"yallow") {
        return area == ClickArea::ZoneCentre || area == ClickArea::DutyCentre ? Fan::Two : Fan::One;
    }
    if (skinName == L"red") {
        switch (area) {
        case ClickArea::ZoneLeft:
        case ClickArea::DutyLeft:
        case ClickArea::DutyRight:
            return Fan::One;
        case ClickArea::ZoneRight:
        case ClickArea::DutyCentre:
            return Fan::Two;
        case ClickArea::ZoneCentre:
            return std::nullopt;
        }
    }
    return std::nullopt;
}
