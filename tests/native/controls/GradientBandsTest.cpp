/*
 * Checks ComputeGradientBands, which splits a rectangle into bands of stepped colour along one
 * axis. The expected counts match the rectangle's height capped at 100 in either mode. Each band
 * gets an integer share of the extent, with the last taking the remainder. A zero or negative
 * height, or a solid or unknown mode, gives no bands. Each case is checked at chosen indices and
 * then for gapless tiling.
 */
#include "controls/GradientBands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t Rgb(int r, int g, int b)
{
    // Packs red into the low byte, green into the next and blue into the third, the layout of a
    // Windows COLORREF.
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

struct SpotCheck {
    int index;
    GradientBand band;
};

// expectedCount is checked before the spots are read; each spot gives a band index with its full
// expected rectangle and colour.
struct GradientCase {
    const char* name;
    int left, top, right, bottom;
    uint32_t start, end;
    int32_t mode;
    int expectedCount;
    std::vector<SpotCheck> spots;
};

// Expected colours fit a step of delta × 256 / count per band, divided back by 256: 0 to 255 over
// 100 bands gives 652, so band 1 gets 652 / 256 = 2 and band 99 gets 64548 / 256 = 252. Widths
// follow extent / count: 210 over 40 bands is 5 each, leaving 15 for the last.
const GradientCase kCases[] = {
    {"150 high, top to bottom: 99 one-pixel bands and the rest in the last",
     0, 0, 40, 150, Rgb(0, 0, 0), Rgb(255, 0, 0), kGradientTopToBottom, 100,
     {{0, {0, 0, 40, 1, Rgb(0, 0, 0)}},
      {1, {0, 1, 40, 2, Rgb(2, 0, 0)}},    // 652 / 256
      {98, {0, 98, 40, 99, Rgb(249, 0, 0)}},
      {99, {0, 99, 40, 150, Rgb(252, 0, 0)}}}},
    {"250 high: 2-pixel bands, the last takes the remainder",
     0, 0, 10, 250, Rgb(0, 0, 0), Rgb(0, 0, 200), kGradientTopToBottom, 100,
     {{0, {0, 0, 10, 2, Rgb(0, 0, 0)}}, {98, {0, 196, 10, 198, Rgb(0, 0, 196)}}, {99, {0, 198, 10, 250, Rgb(0, 0, 198)}}}},
    {"left to right: band count follows the height, width shared out, offset rectangle",
     10, 5, 220, 45, Rgb(0, 100, 200), Rgb(200, 100, 0), kGradientLeftToRight, 40,
     {{0, {10, 5, 15, 45, Rgb(0, 100, 200)}},
      {1, {15, 5, 20, 45, Rgb(5, 100, 195)}},
      {39, {205, 5, 220, 45, Rgb(195, 100, 5)}}}},
    {"left to right narrower than the band count: empty bands, the last fills it",
     0, 0, 50, 150, Rgb(0, 0, 0), Rgb(255, 255, 255), kGradientLeftToRight, 100,
     {{0, {0, 0, 0, 150, Rgb(0, 0, 0)}}, {98, {0, 0, 0, 150, Rgb(249, 249, 249)}}, {99, {0, 0, 50, 150, Rgb(252, 252, 252)}}}},
    {"one pixel high: one band of the start colour",
     0, 0, 30, 1, Rgb(10, 20, 30), Rgb(200, 200, 200), kGradientTopToBottom, 1,
     {{0, {0, 0, 30, 1, Rgb(10, 20, 30)}}}},
    {"two high: halves, the second half-way in colour",
     0, 0, 8, 2, Rgb(0, 0, 0), Rgb(255, 0, 0), kGradientTopToBottom, 2,
     {{0, {0, 0, 8, 1, Rgb(0, 0, 0)}}, {1, {0, 1, 8, 2, Rgb(127, 0, 0)}}}},
    {"falling channel: steps truncate towards zero and never pass the end colour",
     0, 0, 5, 100, Rgb(255, 255, 0), Rgb(254, 0, 1), kGradientTopToBottom, 100,
     {{0, {0, 0, 5, 1, Rgb(255, 255, 0)}}, {1, {0, 1, 5, 2, Rgb(254, 252, 0)}}, {99, {0, 99, 5, 100, Rgb(254, 2, 0)}}}},
    {"no height", 0, 10, 40, 10, 0, Rgb(255, 255, 255), kGradientTopToBottom, 0, {}},
    {"upside-down rectangle", 0, 10, 40, 5, 0, Rgb(255, 255, 255), kGradientLeftToRight, 0, {}},
    {"solid mode draws no bands", 0, 0, 40, 20, 0, Rgb(255, 255, 255), kGradientNone, 0, {}},
    {"unknown mode draws no bands", 0, 0, 40, 20, 0, Rgb(255, 255, 255), 3, 0, {}},
};

TEST(GradientBands, BandEdgesAndColours)
{
    for (const GradientCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<GradientBand> bands =
            ComputeGradientBands(c.left, c.top, c.right, c.bottom, c.start, c.end, c.mode);
        // ASSERT stops this case on a wrong count, so the spot checks below never index past the
        // vector.
        ASSERT_EQ(static_cast<int>(bands.size()), c.expectedCount);
        for (const SpotCheck& spot : c.spots) {
            SCOPED_TRACE(spot.index);
            const GradientBand& b = bands[static_cast<size_t>(spot.index)];
            EXPECT_EQ(b.left, spot.band.left);
            EXPECT_EQ(b.top, spot.band.top);
            EXPECT_EQ(b.right, spot.band.right);
            EXPECT_EQ(b.bottom, spot.band.bottom);
            EXPECT_EQ(b.colour, spot.band.colour) << std::hex << b.colour;
        }
        // Whatever the sizes, the bands tile the rectangle in order, without gap or overlap.
        if (bands.empty()) {
            // An empty result has no edge to walk.
            continue;
        }
        // Left-to-right bands run along x; any other mode that yields bands here runs top to
        // bottom along y.
        const bool leftToRight = c.mode == kGradientLeftToRight;
        int edge = leftToRight ? c.left : c.top;
        for (const GradientBand& b : bands) {
            // Each band must start where the previous one ended and span the rectangle's full
            // extent across the other axis.
            EXPECT_EQ(leftToRight ? b.left : b.top, edge);
            EXPECT_EQ(leftToRight ? b.top : b.left, leftToRight ? c.top : c.left);
            EXPECT_EQ(leftToRight ? b.bottom : b.right, leftToRight ? c.bottom : c.right);
            edge = leftToRight ? b.right : b.bottom;
        }
        // After the last band the edge must reach the far side, which only holds if the last band
        // takes the remainder.
        EXPECT_EQ(edge, leftToRight ? c.right : c.bottom);
    }
}

}  // namespace
