/*
 * Combines two view updates into one, so several decisions made during one event can be shown
 * together. An optional field takes the later value only when the later update sets it. A timer
 * change takes the later value unless that value is None. The one-shot flags (focusEdit,
 * focusApply, redrawWindow) are OR-ed, so a later false never cancels an earlier request.
 */
#include "fan/FanView.h"

namespace {

template <class T>
void Over(std::optional<T>& base, const std::optional<T>& later)
{
    if (later) {
        base = later;
    }
}

void Over(TimerChange& base, TimerChange later)
{
    if (later != TimerChange::None) {
        base = later;
    }
}

} // namespace

void ViewUpdate::Merge(const ViewUpdate& later)
{
    Over(background, later.background);
    // Both arrays hold exactly two fans. Each fan's controls are laid over the same fan's controls
    // in the later update.
    for (size_t i = 0; i < fan.size(); ++i) {
        FanControlsUpdate& mine = fan[i];
        const FanControlsUpdate& theirs = later.fan[i];
        Over(mine.sliderEnabled, theirs.sliderEnabled);
        Over(mine.sliderPosition, theirs.sliderPosition);
        Over(mine.editEnabled, theirs.editEnabled);
        Over(mine.editText, theirs.editText);
        // A focus request can only be added here. No later update can withdraw it.
        mine.focusEdit = mine.focusEdit || theirs.focusEdit;
        Over(mine.autoEnabled, theirs.autoEnabled);
        Over(mine.autoImage, theirs.autoImage);
    }
    Over(applyEnabled, later.applyEnabled);
    Over(applyImage, later.applyImage);
    Over(resetEnabled, later.resetEnabled);
    Over(resetImage, later.resetImage);
    Over(smartFanChecked, later.smartFanChecked);
    focusApply = focusApply || later.focusApply;
    Over(editSyncTimer, later.editSyncTimer);
    Over(smartFanTimer, later.smartFanTimer);
    Over(readouts.gpuTemperature, later.readouts.gpuTemperature);
    Over(readouts.dutyLeft, later.readouts.dutyLeft);
    Over(readouts.dutyRight, later.readouts.dutyRight);
    Over(readouts.dutyCentre, later.readouts.dutyCentre);
    Over(readouts.fanStopLeft, later.readouts.fanStopLeft);
    Over(readouts.fanStopRight, later.readouts.fanStopRight);
    redrawWindow = redrawWindow || later.redrawWindow;
}
