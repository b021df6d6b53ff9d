#pragma once
// The slider's arithmetic without windows: where the knob sits for a value, which
// value a knob position means, and what the keys do. Horizontal positions are
// client pixels; the knob's position is the x of its centre.

namespace slider {

struct Geometry {
    int width = 0;      // the track, which is also the control
    int knobWidth = 0;
    int insetLeft = 0;  // pixels at each end that the knob's travel leaves out
    int insetRight = 0;
    int rangeMin = 0;
    int rangeMax = 100;
};

// The knob's centre for `value`. A value outside the range gives a position outside
// the travel, as the formula says; a range or travel of no length gives the start.
int ValueToPixel(const Geometry& g, int value);
// The value a knob centre at `x` stands for (not clamped to the range). A range or
// travel of no length gives the minimum.
int PixelToValue(const Geometry& g, int x);
// Lowers to the maximum first, then raises to the minimum (an inverted range ends
// at the minimum).
int ClampToRange(int value, int rangeMin, int rangeMax);
// Keeps a knob centre on the travel: at least the left end, then at most the right.
int ClampToTravel(const Geometry& g, int x);
// The horizontal distance the pointer keeps from the knob's centre during a drag:
// the press position relative to the centre when the press is on the knob, else 0
// (the knob jumps under the pointer).
int GrabOffset(int pointerX, int knobCentre, int knobWidth);

enum class Key { PageUp, PageDown, End, Home, Left, Up, Right, Down };
// The value a key asks for, before clamping to the range.
int ValueAfterKey(Key key, int value, int pageStep, int rangeMin, int rangeMax);

}  // namespace slider
