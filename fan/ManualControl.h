#pragma once
// The user's choices per fan before APPLY: automatic or manual mode, a dragged
// slider, a typed duty confirmed with Enter, the Smart Fan box. None of them sends
// anything to the card; each changes the controller state and says which controls
// change.

#include <optional>
#include <string>

#include "fan/ControllerState.h"
#include "fan/FanView.h"

// Auto1 / Auto2, or a click on the fan's zone: automatic becomes manual (this fan's
// background highlighted, slider and edit box enabled, the edit value pulled into
// the slider's range, Auto dark) and manual becomes automatic (neutral background,
// slider and edit box disabled, Auto lit). APPLY becomes active either way.
ViewUpdate ToggleFanMode(ControllerState& state, Fan fan, const ControlsSnapshot& controls);

// The slider of `fan` is being dragged: the edit box shows its position; the first
// move of a manual fan's slider highlights that fan and activates APPLY.
ViewUpdate SliderMoving(ControllerState& state, Fan fan, const ControlsSnapshot& controls);

// Enter: each manual fan's typed value is held within its slider's range and shown
// in both the slider and the edit box ("5" becomes 30 where the range starts at 30,
// "150" becomes 100). APPLY becomes active and takes the focus; the slider-to-edit
// timer starts again.
ViewUpdate ConfirmTypedDuties(ControllerState& state, const ControlsSnapshot& controls);

// The Smart Fan box after the user switched it. Checked: sliders, edit boxes and
// both Auto buttons disabled, Auto pictures dark. Unchecked: sliders and edit boxes
// disabled, both Auto buttons enabled and lit, and both fans automatic, as the
// pictures say, so that the next APPLY stops the smart fan and hands the fans back.
// APPLY becomes active either way; only APPLY starts or stops the smart fan.
ViewUpdate SmartFanBoxSwitched(ControllerState& state, bool checked);

// A click into the edit box of `fan`: the slider-to-edit timer stops, the text is
// rewritten as its whole number ("" becomes "0"), the box takes the focus and is
// marked to be emptied once for fresh typing. The dialog consumes the click.
ViewUpdate EditBoxClicked(ControllerState& state, Fan fan, const ControlsSnapshot& controls);

// Timer 1: the position of a manual fan's dragged slider into its edit box (fan 1
// first; at most one of them).
ViewUpdate SyncEditFromSlider(const ControllerState& state, const ControlsSnapshot& controls);

// Only digits and backspace may be typed into the edit boxes.
bool IsAcceptedEditChar(wchar_t c);

// The click areas over the fan pictures and the duty readouts.
enum class ClickArea { ZoneLeft, ZoneRight, ZoneCentre, DutyLeft, DutyRight, DutyCentre };

// Which fan a click toggles under the selected card's skin; nothing when the area
// belongs to no fan there (every area under "dual", for example).
std::optional<Fan> FanOfClickArea(ClickArea area, const std::wstring& skinName);

// The skin of the selected slot.
const std::wstring& SelectedSkin(const ControllerState& state, const AdapterTable& table);
