/*
 * Converts a COLORREF to the DIB pixel layout, then scans rows for maximal spans of pixels other
 * than that colour.
 */
#include "controls/RegionRuns.h"

namespace region {

std::uint32_t DibPixelFromColorRef(std::uint32_t colorref)
{
    if (colorref & 0xFF000000u) {
        // Kept outside the 24 bits a pixel is compared on, so nothing matches.
        return 0xFF000000u;
    }
    // Red and blue swap places: COLORREF 0x00332211 becomes pixel 0x00112233.
    const std::uint32_t red = colorref & 0xFFu;
    const std::uint32_t green = (colorref >> 8) & 0xFFu;
    const std::uint32_t blue = (colorref >> 16) & 0xFFu;
    return (red << 16) | (green << 8) | blue;
}

void AppendOpaqueRuns(const std::uint32_t* row, int count, std::uint32_t transparent, std::vector<OpaqueRun>& runs)
{
    int x = 0;
    while (x < count) {
        // Transparent pixels are skipped, then the opaque stretch after them is taken. With
        // transparent T, the row A,T,T,B,C gives runs {0,1} and {3,5}. A row ending in T leaves
        // left == x, so no empty run is added.
        while (x < count && (row[x] & 0x00FFFFFFu) == transparent) {
            ++x;
        }
        const int left = x;
        while (x < count && (row[x] & 0x00FFFFFFu) != transparent) {
            ++x;
        }
        if (x > left) {
            runs.push_back(OpaqueRun{left, x});
        }
    }
}

}  // namespace region
