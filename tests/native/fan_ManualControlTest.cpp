/*
 * Tests the manual fan-control handlers. Each transition case puts eight per-fan flags into a
 * ControllerState with Put, and builds a ControlsSnapshot from Controls. It runs the one handler
 * that Dispatch maps to the Event, then compares the flags read back by Get and the Describe text
 * of the returned ViewUpdate. Two further tests check the character filter of the edit boxes and
 * the fan each click area belongs to under each skin.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "fan/ManualControl.h"
#include "fan_ViewText.h"

namespace {

// These are the eight flags the handlers change, grouped so a case can state them before and after
// in one brace list, ordered fan 1 then fan 2 per pair.
struct Flags {
    int32_t auto1, auto2;
    int32_t moved1, moved2;
    int32_t editing1, editing2;
    int32_t clear1, clear2;

    // EXPECT_EQ needs this comparison, and it must name every field. A field added to Flags has to
    // be added here, in operator<<, in Put and in Get.
    bool operator==(const Flags& o) const
    {
        return auto1 == o.auto1 && auto2 == o.auto2 && moved1 == o.moved1 && moved2 == o.moved2 &&
               editing1 == o.editing1 && editing2 == o.editing2 && clear1 == o.clear1 && clear2 == o.clear2;
    }
};

// This prints each pair side by side on failure; kFan1Manual, for instance, prints as "auto 01
// moved 00 editing 00 clear 00".
std::ostream& operator<<(std::ostream& out, const Flags& f)
{
    return out << "auto " << f.auto1 << f.auto2 << " moved " << f.moved1 << f.moved2 << " editing " << f.editing1
               << f.editing2 << " clear " << f.clear1 << f.clear2;
}

void Put(ControllerState& s, const Flags& f)
{
    s.m_bFan1Auto = f.auto1;
    s.m_bFan2Auto = f.auto2;
    s.m_bFan1SliderMoved = f.moved1;
    s.m_bFan2SliderMoved = f.moved2;
    s.m_bFan1Editing = f.editing1;
    s.m_bFan2Editing = f.editing2;
    s.m_bFan1EditClearPending = f.clear1;
    s.m_bFan2EditClearPending = f.clear2;
}

Flags Get(const ControllerState& s)
{
    return Flags{s.m_bFan1Auto,   s.m_bFan2Auto,   s.m_bFan1SliderMoved,      s.m_bFan2SliderMoved,
                 s.m_bFan1Editing, s.m_bFan2Editing, s.m_bFan1EditClearPending, s.m_bFan2EditClearPending};
}

// Each value triggers one handler call in Dispatch. Enter, SyncTick and the two box events act on
// both fans; the rest carry their fan in the name.
enum class Event { Auto1, Auto2, Slide1, Slide2, Enter, BoxChecked, BoxUnchecked, ClickEdit1, ClickEdit2, SyncTick };

// The controls as the dialog would read them: sliders 30..100 (fan 1 from 26 on
// NVIDIA cards other than the special one).
struct Controls {
    int32_t position1, position2;
    const wchar_t* text1;
    const wchar_t* text2;
    // Only the NVIDIA case overrides this minimum, with 26. The maximum is always 100, and fan 2's
    // minimum is always 30.
    int32_t min1 = 30;
};

struct TransitionCase {
    const char* name;
    Flags before;
    Controls controls;
    Event event;
    Flags after;
    const char* view;
};

constexpr Flags kBothAuto{1, 1, 0, 0, 0, 0, 0, 0};
constexpr Flags kFan1Manual{0, 1, 0, 0, 0, 0, 0, 0};
constexpr Flags kBothManual{0, 0, 0, 0, 0, 0, 0, 0};
// The texts match the slider positions, so a case using kQuiet gives a handler nothing to correct.
constexpr Controls kQuiet{50, 60, L"50", L"60"};

// The switch covers every Event, so the trailing empty ViewUpdate is reached only by a value
// outside the enumeration.
ViewUpdate Dispatch(ControllerState& state, Event event, const ControlsSnapshot& controls)
{
    switch (event) {
    case Event::Auto1: return ToggleFanMode(state, Fan::One, controls);
    case Event::Auto2: return ToggleFanMode(state, Fan::Two, controls);
    case Event::Slide1: return SliderMoving(state, Fan::One, controls);
    case Event::Slide2: return SliderMoving(state, Fan::Two, controls);
    case Event::Enter: return ConfirmTypedDuties(state, controls);
    case Event::BoxChecked: return SmartFanBoxSwitched(state, true);
    case Event::BoxUnchecked: return SmartFanBoxSwitched(state, false);
    case Event::ClickEdit1: return EditBoxClicked(state, Fan::One, controls);
    case Event::ClickEdit2: return EditBoxClicked(state, Fan::Two, controls);
    case Event::SyncTick: return SyncEditFromSlider(state, controls);
    }
    return ViewUpdate();
}

TEST(ManualControl, TransitionsOfTheControllerStateAndTheControls)
{
    // An empty view string means the handler asked for no change at all. Typed values are held to
    // 30..100: "5" becomes 30 and "150" becomes 100. A click into a box shows the text's number,
    // so "" shows 0 and "07" shows 7, and sets that fan's editing and clear-pending flags.
    const TransitionCase cases[] = {
        {"Auto1 on an automatic fan: manual, highlighted, a low edit value pulled up to the minimum",
         kBothAuto, {35, 60, L"5", L"60"}, Event::Auto1, kFan1Manual,
         "bg=fan1; fan1.slider=on; fan1.edit=on; fan1.text=30; fan1.image=dark; apply=on; apply.image=active"},
        {"Auto1 on an automatic fan: an edit value within the range stays as it is",
         kBothAuto, {35, 60, L"45", L"60"}, Event::Auto1, kFan1Manual,
         "bg=fan1; fan1.slider=on; fan1.edit=on; fan1.image=dark; apply=on; apply.image=active"},
        {"Auto2 on an automatic fan: an edit value above the range comes down to the maximum",
         kBothAuto, {35, 60, L"45", L"150"}, Event::Auto2, {1, 0, 0, 0, 0, 0, 0, 0},
         "bg=fan2; fan2.slider=on; fan2.edit=on; fan2.text=100; fan2.image=dark; apply=on; apply.image=active"},
        {"Auto1 on a manual fan: automatic again, neutral background",
         kFan1Manual, kQuiet, Event::Auto1, kBothAuto,
         "bg=neutral; fan1.slider=off; fan1.edit=off; fan1.image=lit; apply=on; apply.image=active"},
        {"first move of a manual fan's slider highlights it and takes the mark from the other",
         {0, 0, 0, 1, 0, 0, 0, 0}, {55, 60, L"50", L"60"}, Event::Slide1, {0, 0, 1, 0, 0, 0, 0, 0},
         "bg=fan1; fan1.text=55; apply=on; apply.image=active"},
        {"later moves only copy the position",
         {0, 0, 1, 0, 0, 0, 0, 0}, {61, 60, L"55", L"60"}, Event::Slide1, {0, 0, 1, 0, 0, 0, 0, 0},
         "fan1.text=61"},
        {"dragging slider 2 after slider 1 moves the highlight to fan 2",
         {0, 0, 1, 0, 0, 0, 0, 0}, {61, 70, L"61", L"60"}, Event::Slide2, {0, 0, 0, 1, 0, 0, 0, 0},
         "bg=fan2; fan2.text=70; apply=on; apply.image=active"},
        {"an automatic fan's slider moved: the box shows it, nothing else",
         kBothAuto, {40, 60, L"50", L"60"}, Event::Slide1, kBothAuto, "fan1.text=40"},
        {"Enter with \"5\" on AMD: 30 in the box and on the slider",
         {0, 1, 0, 0, 1, 0, 1, 0}, {50, 60, L"5", L"60"}, Event::Enter, {0, 1, 0, 0, 0, 0, 1, 0},
         "fan1.pos=30; fan1.text=30; apply=on; apply.image=active; focus=apply; timer1=start"},
        {"Enter with \"150\": 100; the other manual fan's value is kept",
         {0, 0, 0, 0, 0, 1, 0, 1}, {50, 60, L"45", L"150"}, Event::Enter, {0, 0, 0, 0, 0, 0, 0, 1},
         "fan1.pos=45; fan1.text=45; fan2.pos=100; fan2.text=100; apply=on; apply.image=active; focus=apply; "
         "timer1=start"},
        {"Enter with fan 1 automatic leaves its box alone",
         kBothAuto, {50, 60, L"5", L"7"}, Event::Enter, kBothAuto,
         "apply=on; apply.image=active; focus=apply; timer1=start"},
        {"Enter on an NVIDIA card whose fan-1 range starts at 26: an empty box gives 26",
         kFan1Manual, {50, 60, L"", L"60", 26}, Event::Enter, kFan1Manual,
         "fan1.pos=26; fan1.text=26; apply=on; apply.image=active; focus=apply; timer1=start"},
        {"Smart Fan checked: everything of both fans off, modes unchanged",
         {1, 0, 0, 0, 0, 0, 0, 0}, kQuiet, Event::BoxChecked, {1, 0, 0, 0, 0, 0, 0, 0},
         "fan1.slider=off; fan1.edit=off; fan1.auto=off; fan1.image=dark-box; fan2.slider=off; fan2.edit=off; "
         "fan2.auto=off; fan2.image=dark-box; apply=on; apply.image=active; smartfan=checked"},
        {"Smart Fan unchecked: both fans automatic, as the lit Auto buttons show",
         kBothManual, kQuiet, Event::BoxUnchecked, kBothAuto,
         "fan1.slider=off; fan1.edit=off; fan1.auto=on; fan1.image=lit-box; fan2.slider=off; fan2.edit=off; "
         "fan2.auto=on; fan2.image=lit-box; apply=on; apply.image=active; smartfan=unchecked"},
        {"a click into edit 1: timer 1 stops, the text becomes its number, the box is to be emptied",
         kFan1Manual, {50, 60, L"", L"60"}, Event::ClickEdit1, {0, 1, 0, 0, 1, 0, 1, 0},
         "fan1.text=0; fan1.focus; timer1=stop"},
        {"a click into edit 2 with \"07\"",
         kBothManual, {50, 60, L"50", L"07"}, Event::ClickEdit2, {0, 0, 0, 0, 0, 1, 0, 1},
         "fan2.text=7; fan2.focus; timer1=stop"},
        {"timer 1: a dragged manual fan-1 slider into its box",
         {0, 0, 1, 0, 0, 0, 0, 0}, {77, 60, L"50", L"60"}, Event::SyncTick, {0, 0, 1, 0, 0, 0, 0, 0},
         "fan1.text=77"},
        {"timer 1: fan 2 dragged",
         {1, 0, 0, 1, 0, 0, 0, 0}, {77, 66, L"50", L"60"}, Event::SyncTick, {1, 0, 0, 1, 0, 0, 0, 0},
         "fan2.text=66"},
        {"timer 1: a mark left on a fan that is automatic again copies nothing",
         {1, 1, 1, 0, 0, 0, 0, 0}, kQuiet, Event::SyncTick, {1, 1, 1, 0, 0, 0, 0, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerState state;
        Put(state, c.before);
        ControlsSnapshot controls;
        // The snapshot order is {position, min, max, text}.
        controls.fan[0] = FanControlsSnapshot{c.controls.position1, c.controls.min1, 100, c.controls.text1};
        controls.fan[1] = FanControlsSnapshot{c.controls.position2, 30, 100, c.controls.text2};
        const ViewUpdate update = Dispatch(state, c.event, controls);
        EXPECT_EQ(Get(state), c.after);
        EXPECT_EQ(Describe(update), c.view);
    }
}

TEST(ManualControl, OnlyDigitsAndBackspaceReachTheEditBoxes)
{
    for (wchar_t c = L'0'; c <= L'9'; ++c) {
        EXPECT_TRUE(IsAcceptedEditChar(c)) << static_cast<int>(c);
    }
    EXPECT_TRUE(IsAcceptedEditChar(L'\b'));
    // Letters, signs, punctuation, space, carriage return and two characters outside ASCII must
    // all be rejected; only the ten ASCII digits and backspace pass.
    for (const wchar_t c : {L'a', L'Z', L'-', L'+', L'.', L' ', L'/', L':', L'\r', L'\x0660', L'\xFF11'}) {
        EXPECT_FALSE(IsAcceptedEditChar(c)) << static_cast<int>(c);
    }
}

TEST(ManualControl, ClickAreasBelongToFansBySkin)
{
    // An empty optional stands for an area that belongs to no fan under that skin.
    const std::optional<Fan> none;
    const struct {
        ClickArea area;
        // With "yallow" every area has a fan. With "red" ZoneCentre has none, and with "dual" no
        // area has one.
        std::optional<Fan> yallow, red, dual;
    } cases[] = {
        {ClickArea::ZoneLeft, Fan::One, Fan::One, none},   {ClickArea::DutyLeft, Fan::One, Fan::One, none},
        {ClickArea::ZoneRight, Fan::One, Fan::Two, none},  {ClickArea::DutyRight, Fan::One, Fan::One, none},
        {ClickArea::ZoneCentre, Fan::Two, none, none},     {ClickArea::DutyCentre, Fan::Two, Fan::Two, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.area));
        EXPECT_EQ(FanOfClickArea(c.area, L"yallow"), c.yallow);
        EXPECT_EQ(FanOfClickArea(c.area, L"red"), c.red);
        EXPECT_EQ(FanOfClickArea(c.area, L"dual"), c.dual);
        EXPECT_EQ(FanOfClickArea(c.area, L"Yallow"), none);  // skins match case and all
    }
}

} // namespace
