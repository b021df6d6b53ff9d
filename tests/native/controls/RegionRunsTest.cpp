#include "controls/RegionRuns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using region::OpaqueRun;

constexpr std::uint32_t kRed = 0x00FF0000u;  // pure red in a 32-bit DIB row
constexpr std::uint32_t kBody = 0x00203040u;

// 'R' is a transparent pixel, anything else opaque.
std::vector<std::uint32_t> Row(const std::string& pattern)
{
    std::vector<std::uint32_t> row;
    for (char c : pattern) {
        row.push_back(c == 'R' ? kRed : kBody);
    }
    return row;
}

std::vector<OpaqueRun> Runs(const std::vector<std::uint32_t>& row, std::uint32_t transparent = kRed)
{
    std::vector<OpaqueRun> runs;
    region::AppendOpaqueRuns(row.data(), static_cast<int>(row.size()), transparent, runs);
    return runs;
}

TEST(RegionRuns, RowsTable)
{
    struct Case {
        const char* row;
        std::vector<OpaqueRun> runs;
    } const cases[] = {
        {"RRRRRRRRRR", {}},                           // all transparent: nothing
        {"R........R", {{1, 9}}},                     // transparent at both ends: one run
        {"...R......", {{0, 3}, {4, 10}}},            // opaque to the end: a run up to the width
        {"..........", {{0, 10}}},
        {"R..RR.R...", {{1, 3}, {5, 6}, {7, 10}}},
        {".R.R.R.R.R", {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}}},
        {"R", {}},
        {".", {{0, 1}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Runs(Row(c.row)), c.runs) << '"' << c.row << '"';
    }
}

TEST(RegionRuns, RunsAreAppendedAfterWhatIsThere)
{
    std::vector<OpaqueRun> runs{{7, 8}};
    const auto row = Row("R..R");
    region::AppendOpaqueRuns(row.data(), 4, kRed, runs);
    EXPECT_EQ(runs, (std::vector<OpaqueRun>{{7, 8}, {1, 3}}));
}

TEST(RegionRuns, TopByteOfPixelsIsIgnored)
{
    // GetDIBits may leave anything in the fourth byte of a 32-bit pixel.
    const std::vector<std::uint32_t> row{0xFFFF0000u, 0x12203040u, 0x00FF0000u};
    EXPECT_EQ(Runs(row), (std::vector<OpaqueRun>{{1, 2}}));
}

TEST(RegionRuns, ColorRefBecomesDibPixel)
{
    EXPECT_EQ(region::DibPixelFromColorRef(0x000000FFu), kRed);        // RGB(255, 0, 0)
    EXPECT_EQ(region::DibPixelFromColorRef(0x00563412u), 0x00123456u);  // RGB(0x12, 0x34, 0x56)
    EXPECT_EQ(region::DibPixelFromColorRef(0u), 0u);
}

TEST(RegionRuns, ColourWithTopBitsSetMatchesNothing)
{
    // CLR_INVALID (no colour chosen yet) and palette-relative colours.
    for (std::uint32_t colorref : {0xFFFFFFFFu, 0x010000FFu, 0x02000000u}) {
        const std::uint32_t transparent = region::DibPixelFromColorRef(colorref);
        const std::vector<std::uint32_t> row{kRed, 0xFF000000u, 0u, 0x00FFFFFFu};
        EXPECT_EQ(Runs(row, transparent), (std::vector<OpaqueRun>{{0, 4}})) << std::hex << colorref;
    }
}

}  // namespace
