/*
 * Converts between slider values and knob-centre pixels, and works out what clamps and keys give,
 * using only integers and doubles. ValueToPixel and PixelToValue both measure against Travel, the
 * pixels the knob centre can cover, and each returns a fixed answer when that is zero or negative.
 * The conversions pass through double and TruncToInt, so out-of-range inputs saturate instead of
 * overflowing.
 */
#include "controls/SliderMath.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace slider {

namespace {

// The knob centre can move over the track width less both insets and one knob width, half at each
// end: width 200, knob 20 and insets 5 and 5 give 170.
int Travel(const Geometry& g)
{
    return g.width - g.insetRight - g.knobWidth - g.insetLeft;
}

// Truncates toward zero; a result beyond int's range would be undefined behaviour
// in the conversion, so it saturates instead.
int TruncToInt(double value)
{
    // NaN fails every comparison below, so it is caught first and gives 0.
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}  // namespace

int ValueToPixel(const Geometry& g, int value)
{
    const int start = g.insetLeft + g.knobWidth / 2;
    const int travel = Travel(g);
    const double span = static_cast<double>(g.rangeMax) - g.rangeMin;
    if (span <= 0.0 || travel <= 0) {
        return start;
    }
    // Example: range 0..100, travel 170 and start 5 + 10 = 15; value 50 gives fraction 0.5, offset
    // 85, pixel 100.
    const double fraction = (static_cast<double>(value) - g.rangeMin) / span;
    // The offset may already be saturated: the sum is taken wide and saturated too.
    const long long pixel = static_cast<long long>(TruncToInt(fraction * travel)) + start;
    return TruncToInt(static_cast<double>(pixel));
}

int PixelToValue(const Geometry& g, int x)
{
    const int travel = Travel(g);
    if (travel <= 0) {
        return g.rangeMin;
    }
    // This is the inverse of ValueToPixel with the same integer knobWidth / 2. With the geometry
    // above, x 100 gives offset 85, and 85 / 170 * 100 = 50.
    const double offset = static_cast<double>(x) - g.knobWidth / 2 - g.insetLeft;
    const double span = static_cast<double>(g.rangeMax) - g.rangeMin;
    // The result is truncated toward zero, not rounded, so a pixel between two values' positions
    // does not snap to the nearer one.
    return TruncToInt(offset / travel * span + g.rangeMin);
}

int ClampToRange(int value, int rangeMin, int rangeMax)
{
    if (value > rangeMax) {
        value = rangeMax;
    }
    if (value < rangeMin) {
        value = rangeMin;
    }
    return value;
}

int ClampToTravel(const Geometry& g, int x)
{
    const int lowest = g.insetLeft + g.knobWidth / 2;
    const int highest = g.width - g.insetRight - g.knobWidth / 2;
    if (x < lowest) {
        x = lowest;
    }
    if (x > highest) {
        x = highest;
    }
    return x;
}

int GrabOffset(int pointerX, int knobCentre, int knobWidth)
{
    const long long d = static_cast<long long>(pointerX) - knobCentre;
    // The grab zone is half the knob width either side of the centre. With knob 20 and centre 100,
    // pointer 107 gives 7 and pointer 111 gives 0.
    return std::llabs(d) > knobWidth / 2 ? 0 : static_cast<int>(d);
}

int ValueAfterKey(Key key, int value, int pageStep, int rangeMin, int rangeMax)
{
    // Computed wide and saturated: a value near int's limits must not overflow.
    long long next = value;
    switch (key) {
    case Key::PageUp:
        next -= pageStep;
        break;
    case Key::PageDown:
        next += pageStep;
        break;
    case Key::End:
        // End and Home return the range bounds directly, with no arithmetic and no saturation
        // needed.
        return rangeMax;
    case Key::Home:
        return rangeMin;
    case Key::Left:
    case Key::Up:
        next -= 1;
        break;
    case Key::Right:
    case Key::Down:
        next += 1;
        break;
    }
    if (next > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (next < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(next);
}

}  // namespace slider
