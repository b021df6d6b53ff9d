#pragma once
// What the fan-control decisions read from the window's controls and what they ask
// the window to change. The decisions know no window: the dialog takes a snapshot of
// its controls, calls a decision and shows the returned update. Every field of an
// update that is empty leaves its control as it is.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fan/FanTypes.h"

// Pictures named by what they mean; the dialog looks each one up in the skin
// catalogue for the selected card's skin (and vendor, for backgrounds). A skin
// without the picture leaves the control unchanged.
enum class ImageRole {
    BackgroundNeutral,
    BackgroundFan1Highlighted,
    BackgroundFan2Highlighted,
    AutoLit,   // the fan is automatic
    AutoDark,  // the fan is manual
    // The Auto pictures given when the Smart Fan box is switched: some skins show
    // both Auto buttons with Auto2's set then.
    AutoLitSmartFanBox,
    AutoDarkSmartFanBox,
    ApplyActive,
    ApplyInactive,
    ResetActive,
    ResetInactive,
};

// Text colour of a fan-stop indicator ("Hybrid Glacel Active"): lit while the fan's
// duty is at or below the stop threshold.
enum class IndicatorColour { Lit, Dark };

enum class TimerChange { None, Start, Stop };

// The controls of one fan: slider, edit box and Auto button.
struct FanControlsSnapshot {
    int32_t sliderPosition = 0;
    int32_t sliderMin = 0;
    int32_t sliderMax = 100;
    std::wstring editText;
};

struct ControlsSnapshot {
    std::array<FanControlsSnapshot, 2> fan;  // by Fan
    bool smartFanChecked = false;

    const FanControlsSnapshot& operator[](Fan f) const { return fan[static_cast<size_t>(f)]; }
};

struct FanControlsUpdate {
    std::optional<bool> sliderEnabled;  // disabling also ends a drag (mouse capture)
    std::optional<int32_t> sliderPosition;
    std::optional<bool> editEnabled;
    std::optional<std::wstring> editText;
    bool focusEdit = false;  // focus the edit box with the caret at its end
    std::optional<bool> autoEnabled;
    std::optional<ImageRole> autoImage;
};

// The readouts of the monitoring tick.
struct ReadoutUpdate {
    std::optional<std::wstring> gpuTemperature;  // 1002
    std::optional<std::wstring> dutyLeft;        // 1003
    std::optional<std::wstring> dutyRight;       // 1004
    std::optional<std::wstring> dutyCentre;      // 1005
    std::optional<IndicatorColour> fanStopLeft;  // 1026
    std::optional<IndicatorColour> fanStopRight; // 1027
};

struct ViewUpdate {
    std::optional<ImageRole> background;
    std::array<FanControlsUpdate, 2> fan;  // by Fan
    std::optional<bool> applyEnabled;
    std::optional<ImageRole> applyImage;
    std::optional<bool> resetEnabled;
    std::optional<ImageRole> resetImage;
    std::optional<bool> smartFanChecked;
    bool focusApply = false;
    TimerChange editSyncTimer = TimerChange::None;  // timer 1
    TimerChange smartFanTimer = TimerChange::None;  // timer 2
    ReadoutUpdate readouts;
    bool redrawWindow = false;  // redraw the whole dialog once, after the changes

    FanControlsUpdate& operator[](Fan f) { return fan[static_cast<size_t>(f)]; }
    const FanControlsUpdate& operator[](Fan f) const { return fan[static_cast<size_t>(f)]; }

    // Lays a later update over this one: what the later one sets wins.
    void Merge(const ViewUpdate& later);
};
