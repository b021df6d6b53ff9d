#pragma once
// The banded gradient a label paints behind its text: the rectangle is cut into at
// most 100 bands whose colours step from the start colour towards the end colour in
// 8.8 fixed point; the last band runs to the rectangle's far edge whatever the
// rounding left over. Knows nothing of windows, so the arithmetic is tested natively.

#include <cstdint>
#include <vector>

// Gradient modes of a label's background.
constexpr int32_t kGradientNone = 0;         // solid background
constexpr int32_t kGradientLeftToRight = 1;  // vertical bands, left to right
constexpr int32_t kGradientTopToBottom = 2;  // horizontal bands, top to bottom

constexpr int kMaxGradientBands = 100;

// Colours are 0x00BBGGRR, as the system's colour values.
struct GradientBand {
    int left = 0;  // pixels; right and bottom exclusive
    int top = 0;
    int right = 0;
    int bottom = 0;
    uint32_t colour = 0;
};

// The bands that fill the rectangle; none when it has no height or the mode is not a
// gradient. The band count follows the height in both modes (at most 100).
std::vector<GradientBand> ComputeGradientBands(int left, int top, int right, int bottom, uint32_t startColour,
                                               uint32_t endColour, int32_t mode);
