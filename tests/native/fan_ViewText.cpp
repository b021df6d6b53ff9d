/*
 * Turns a ViewUpdate into the single line that fan_ViewText.h lays out. The Fields overloads
 * render each optional member only when it is set: booleans become on/off, enums go through the
 * Name helpers, and wide strings become UTF-8. Describe visits the members in a fixed order,
 * covering both fans in turn. Fields::Joined then glues the collected entries together with "; ".
 * Flags such as focus and redraw appear as bare words, and timers appear only when their change is
 * not None.
 */
#include "fan_ViewText.h"

#include <vector>

#include "adapters/TextHelpers.h"

namespace {

// Apply and Reset share the same words for their active and inactive images, so the line shows
// which state a button image is in but not which button it belongs to. The final "?" covers a
// value outside the listed enumerators.
const char* Name(ImageRole role)
{
    switch (role) {
    case ImageRole::BackgroundNeutral: return "neutral";
    case ImageRole::BackgroundFan1Highlighted: return "fan1";
    case ImageRole::BackgroundFan2Highlighted: return "fan2";
    case ImageRole::AutoLit: return "lit";
    case ImageRole::AutoDark: return "dark";
    case ImageRole::AutoLitSmartFanBox: return "lit-box";
    case ImageRole::AutoDarkSmartFanBox: return "dark-box";
    case ImageRole::ApplyActive:
    case ImageRole::ResetActive: return "active";
    case ImageRole::ApplyInactive:
    case ImageRole::ResetInactive: return "inactive";
    }
    return "?";
}

// Anything other than Start reads as "stop". Describe never passes None here, because it skips
// that case first.
const char* Name(TimerChange change)
{
    return change == TimerChange::Start ? "start" : "stop";
}

const char* Name(IndicatorColour colour)
{
    return colour == IndicatorColour::Lit ? "lit" : "dark";
}

const char* OnOff(bool value)
{
    return value ? "on" : "off";
}

class Fields {
public:
    void Add(const std::string& field) { fields_.push_back(field); }
    // Each typed overload writes nothing for an empty optional, which is how unchanged members
    // stay out of the line. A set value becomes name=value; for example, fan1.slider holding true
    // gives "fan1.slider=on".
    void Add(const std::string& name, const std::optional<bool>& value)
    {
        if (value) {
            Add(name + "=" + OnOff(*value));
        }
    }
    void Add(const std::string& name, const std::optional<ImageRole>& value)
    {
        if (value) {
            Add(name + "=" + Name(*value));
        }
    }
    void Add(const std::string& name, const std::optional<std::wstring>& value)
    {
        if (value) {
            Add(name + "=" + ToUtf8(*value));
        }
    }
    void Add(const std::string& name, const std::optional<IndicatorColour>& value)
    {
        if (value) {
            Add(name + "=" + Name(*value));
        }
    }
    // The separator goes before every entry except the first, so entries "a" and "b" give "a; b",
    // and no entries give an empty string.
    std::string Joined() const
    {
        std::string text;
        for (const auto& field : fields_) {
            text += (text.empty() ? "" : "; ") + field;
        }
        return text;
    }

private:
    std::vector<std::string> fields_;
};

} // namespace

std::string Describe(const ViewUpdate& update)
{
    Fields f;
    f.Add("bg", update.background);
    for (const Fan fan : {Fan::One, Fan::Two}) {
        const std::string n = fan == Fan::One ? "fan1" : "fan2";
        const FanControlsUpdate& u = update[fan];
        f.Add(n + ".slider", u.sliderEnabled);
        // The slider position is a number, so it is formatted here rather than through an
        // overload; a position of 30 gives "fan1.pos=30".
        if (u.sliderPosition) {
            f.Add(n + ".pos=" + std::to_string(*u.sliderPosition));
        }
        f.Add(n + ".edit", u.editEnabled);
        f.Add(n + ".text", u.editText);
        if (u.focusEdit) {
            f.Add(n + ".focus");
        }
        f.Add(n + ".auto", u.autoEnabled);
        f.Add(n + ".image", u.autoImage);
    }
    f.Add("apply", update.applyEnabled);
    f.Add("apply.image", update.applyImage);
    f.Add("reset", update.resetEnabled);
    f.Add("reset.image", update.resetImage);
    if (update.smartFanChecked) {
        f.Add(std::string("smartfan=") + (*update.smartFanChecked ? "checked" : "unchecked"));
    }
    if (update.focusApply) {
        f.Add("focus=apply");
    }
    if (update.editSyncTimer != TimerChange::None) {
        f.Add(std::string("timer1=") + Name(update.editSyncTimer));
    }
    if (update.smartFanTimer != TimerChange::None) {
        f.Add(std::string("timer2=") + Name(update.smartFanTimer));
    }
    // The readouts go through the same overloads, so a readout that is not set leaves its field
    // out of the line entirely.
    f.Add("temp", update.readouts.gpuTemperature);
    f.Add("left", update.readouts.dutyLeft);
    f.Add("right", update.readouts.dutyRight);
    f.Add("centre", update.readouts.dutyCentre);
    f.Add("stopL", update.readouts.fanStopLeft);
    f.Add("stopR", update.readouts.fanStopRight);
    if (update.redrawWindow) {
        f.Add("redraw");
    }
    return f.Joined();
}
