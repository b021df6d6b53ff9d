/*
 * Splits a rectangle into bands along its width or height, stepping each colour channel in fixed
 * point from the start colour towards the end colour.
 */
#include "controls/GradientBands.h"

#include <algorithm>

namespace {

// Shifts 0, 8 and 16 give red, green and blue of a 0x00BBGGRR colour.
int Channel(uint32_t colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

}  // namespace

std::vector<GradientBand> ComputeGradientBands(int left, int top, int right, int bottom, uint32_t startColour,
                                               uint32_t endColour, int32_t mode)
{
    const int height = bottom - top;
    if (height <= 0 || (mode != kGradientLeftToRight && mode != kGradientTopToBottom)) {
        return {};
    }
    const int count = std::min(height, kMaxGradientBands);
    const int divisor = count > 1 ? count : 1;

    // Running channel values and their steps in 8.8 fixed point.
    int value[3];
    int step[3];
    for (int c = 0; c < 3; ++c) {
        const int from = Channel(startColour, 8 * c);
        const int to = Channel(endColour, 8 * c);
        value[c] = from * 256;
        // With a channel going from 0 to 255 over 100 bands, the step is 65280 / 100 = 652, so the
        // last band gets 99 * 652 / 256 = 252, short of 255.
        step[c] = (to - from) * 256 / divisor;
    }

    const bool leftToRight = mode == kGradientLeftToRight;
    // The last band takes the remainder: a height of 250 gives 100 bands of 2 pixels, the last
    // running from 198 to 250.
    const int bandSize = leftToRight ? (right - left) / divisor : height / divisor;
    const int farEdge = leftToRight ? right : bottom;

    std::vector<GradientBand> bands;
    bands.reserve(static_cast<size_t>(count));
    int edge = leftToRight ? left : top;
    for (int band = 0; band < count; ++band) {
        const int next = band == count - 1 ? farEdge : edge + bandSize;
        GradientBand b;
        if (leftToRight) {
            b = {edge, top, next, bottom, 0};
        } else {
            b = {left, edge, right, next, 0};
        }
        b.colour = static_cast<uint32_t>(value[0] / 256) | static_cast<uint32_t>(value[1] / 256) << 8 |
                   static_cast<uint32_t>(value[2] / 256) << 16;
        bands.push_back(b);
        edge = next;
        for (int c = 0; c < 3; ++c) {
            value[c] += step[c];
        }
    }
    return bands;
}
