#include "controls/SliderMath.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using slider::Geometry;
using slider::Key;

// Range 30..100, a 100-pixel track, a 10-pixel knob, no insets: the fan sliders' shape.
Geometry FanSlider()
{
    Geometry g;
    g.width = 100;
    g.knobWidth = 10;
    g.rangeMin = 30;
    g.rangeMax = 100;
    return g;
}

struct MappingCase {
    const char* what;
    Geometry g;
    int value;
    int pixel;
};

Geometry With(Geometry g, int insetLeft, int insetRight, int knobWidth)
{
    g.insetLeft = insetLeft;
    g.insetRight = insetRight;
    g.knobWidth = knobWidth;
    return g;
}

TEST(SliderMath, ValueToPixelTable)
{
    const MappingCase cases[] = {
        {"minimum sits half a knob in", FanSlider(), 30, 5},
        {"maximum sits half a knob from the end", FanSlider(), 100, 95},
        {"middle", FanSlider(), 65, 50},                         // trunc(0.5 * 90) + 5
        {"truncates toward zero", FanSlider(), 31, 6},           // trunc(1.2857) + 5
        {"below the range goes off the travel", FanSlider(), 10, -20},  // trunc(-25.7) + 5
        {"above the range goes off the travel", FanSlider(), 120, 120},  // trunc(115.7) + 5
        {"insets shift and shorten the travel", With(FanSlider(), 7, 13, 10), 65, 47},  // trunc(0.5*70)+7+5
        {"odd knob halves down", With(FanSlider(), 0, 0, 11), 30, 5},
        {"odd knob at the maximum", With(FanSlider(), 0, 0, 11), 100, 94},  // 89 + 5
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slider::ValueToPixel(c.g, c.value), c.pixel) << c.what;
    }
}

TEST(SliderMath, PixelToValueTable)
{
    const MappingCase cases[] = {
        {"middle", FanSlider(), 65, 50},                       // trunc(45 / 90 * 70 + 30)
        {"left end of the travel", FanSlider(), 30, 5},
        {"right end of the travel", FanSlider(), 100, 95},
        {"truncates toward zero", FanSlider(), 30, 6},         // 30.78
        {"left of the travel goes below the range", FanSlider(), 26, 0},  // trunc(26.11)
        {"far below truncates toward zero, not down", FanSlider(), -2, -37},  // trunc(-2.67)
        {"insets", With(FanSlider(), 7, 13, 10), 65, 47},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slider::PixelToValue(c.g, c.pixel), c.value) << c.what;
    }
}

TEST(SliderMath, KnobNeverMovesBackAndStaysOnTheTravelAcrossTheRange)
{
    Geometry g = With(FanSlider(), 3, 4, 11);
    g.width = 160;
    int previous = slider::ValueToPixel(g, g.rangeMin);
    EXPECT_EQ(previous, 8);
    for (int v = g.rangeMin + 1; v <= g.rangeMax; ++v) {
        const int x = slider::ValueToPixel(g, v);
        EXPECT_GE(x, previous) << v;
        EXPECT_EQ(slider::ClampToTravel(g, x), x) << v;
        previous = x;
    }
    // An odd knob: the maximum sits one pixel short of where a drag may take the
    // knob (151), which still reads as the maximum.
    EXPECT_EQ(previous, 150);
    EXPECT_EQ(slider::ClampToTravel(g, 400), 151);
    EXPECT_EQ(slider::PixelToValue(g, 151), 100);
}

TEST(SliderMath, DegenerateShapesGiveTheStartWithoutDividingByZero)
{
    Geometry noRange = FanSlider();
    noRange.rangeMax = noRange.rangeMin;
    EXPECT_EQ(slider::ValueToPixel(noRange, 50), 5);
    EXPECT_EQ(slider::PixelToValue(noRange, 50), 30);

    Geometry noTravel;  // before any bitmap: width and knob 0
    EXPECT_EQ(slider::ValueToPixel(noTravel, 40), 0);
    EXPECT_EQ(slider::PixelToValue(noTravel, 40), 0);

    Geometry tooNarrow = With(FanSlider(), 50, 50, 10);  // insets and knob wider than the track
    EXPECT_EQ(slider::ValueToPixel(tooNarrow, 100), 55);
    EXPECT_EQ(slider::PixelToValue(tooNarrow, 70), 30);

    // Extreme values saturate instead of overflowing the conversion.
    Geometry huge = FanSlider();
    huge.rangeMin = INT_MIN;
    huge.rangeMax = INT_MAX;
    EXPECT_EQ(slider::PixelToValue(huge, INT_MAX), INT_MAX);
    EXPECT_EQ(slider::ValueToPixel(huge, INT_MAX), 95);
    // A value left far outside a narrow range by SetRange: the knob's offset
    // saturates, and adding the start to it must not overflow either.
    Geometry narrow = FanSlider();
    narrow.rangeMin = 0;
    narrow.rangeMax = 1;
    EXPECT_EQ(slider::ValueToPixel(narrow, INT_MAX), INT_MAX);
    narrow.insetLeft = -10;  // a start left of the control
    EXPECT_EQ(slider::ValueToPixel(narrow, INT_MIN), INT_MIN);
}

TEST(SliderMath, ClampsTable)
{
    struct Case {
        int value, lo, hi, expected;
    } const cases[] = {
        {10, 30, 100, 30}, {120, 30, 100, 100}, {30, 30, 100, 30}, {100, 30, 100, 100}, {65, 30, 100, 65},
        // Maximum first, then minimum: an inverted range ends at the minimum.
        {50, 60, 40, 60},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slider::ClampToRange(c.value, c.lo, c.hi), c.expected) << c.value;
    }

    const Geometry g = With(FanSlider(), 3, 4, 10);  // travel from 8 to 91
    EXPECT_EQ(slider::ClampToTravel(g, -40), 8);
    EXPECT_EQ(slider::ClampToTravel(g, 8), 8);
    EXPECT_EQ(slider::ClampToTravel(g, 50), 50);
    EXPECT_EQ(slider::ClampToTravel(g, 91), 91);
    EXPECT_EQ(slider::ClampToTravel(g, 400), 91);
}

TEST(SliderMath, GrabOffsetKeepsThePointerOnTheKnobOrJumps)
{
    struct Case {
        int pointer, centre, knob, expected;
    } const cases[] = {
        {53, 50, 10, 3},    // on the knob: keep the offset
        {47, 50, 10, -3},
        {55, 50, 10, 5},    // the knob's edge still counts
        {56, 50, 10, 0},    // just off the knob: jump
        {70, 50, 10, 0},    // 20 pixels away
        {30, 50, 10, 0},
        {50, 50, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slider::GrabOffset(c.pointer, c.centre, c.knob), c.expected) << c.pointer;
    }
}

TEST(SliderMath, KeysTable)
{
    struct Case {
        Key key;
        int value;
        int expected;  // before the slider clamps it
    } const cases[] = {
        {Key::PageUp, 95, 75},  {Key::PageDown, 95, 115},  // Page Down at 95 asks for 115; clamped to 100
        {Key::End, 40, 100},    {Key::Home, 95, 30},       {Key::Left, 50, 49},
        {Key::Up, 50, 49},      {Key::Right, 50, 51},      {Key::Down, 50, 51},
        {Key::PageDown, INT_MAX - 5, INT_MAX},  // no overflow
        {Key::Left, INT_MIN, INT_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slider::ValueAfterKey(c.key, c.value, 20, 30, 100), c.expected) << static_cast<int>(c.key);
    }
    EXPECT_EQ(slider::ClampToRange(slider::ValueAfterKey(Key::PageDown, 95, 20, 30, 100), 30, 100), 100);
}

}  // namespace
