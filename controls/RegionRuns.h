#pragma once
// Runs of opaque pixels in rows of 32-bit pixels, without windows: the shape of a
// skinned window is the union of these runs, one rectangle of height 1 each.

#include <cstdint>
#include <vector>

namespace region {

// Pixels [left, right) of one row.
struct OpaqueRun {
    int left;
    int right;
    bool operator==(const OpaqueRun& other) const { return left == other.left && right == other.right; }
};

// The value a transparent colour (a COLORREF, 0x00BBGGRR) has in a 32-bit top-down
// DIB row (0x00RRGGBB). A colour with any of its top 8 bits set (CLR_INVALID, a
// palette index) matches no pixel, as GetPixel never answers such a colour.
std::uint32_t DibPixelFromColorRef(std::uint32_t colorref);

// Appends the maximal runs of `row` whose pixels differ from `transparent`, left to
// right. The top 8 bits of each pixel are ignored.
void AppendOpaqueRuns(const std::uint32_t* row, int count, std::uint32_t transparent, std::vector<OpaqueRun>& runs);

}  // namespace region
