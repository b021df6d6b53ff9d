/*
 * Builds a window region by reading a bitmap one GetPixel at a time. It starts with the frame,
 * then adds a one-pixel-high rectangle for every run of non-transparent pixels in each row,
 * shifted to the client area's position. Only the overlap of the bitmap and the client size is
 * scanned, so client pixels beyond the bitmap stay outside the region.
 */
#include "PerPixelRegion.h"

#include <algorithm>

#include "controls/GdiGuards.h"

namespace {

void AddRun(HRGN region, const RECT& client, int left, int right, int y)
{
    UniqueHRgn run(::CreateRectRgn(client.left + left, client.top + y, client.left + right, client.top + y + 1));
    ::CombineRgn(region, region, run.get(), RGN_OR);
}

}  // namespace

UniqueHRgn PerPixelWindowRegion(HBITMAP bitmap, COLORREF transparent, const WindowShape& shape)
{
    const RECT& client = shape.client;
    // The frame: the window outside its client area.
    UniqueHRgn region(::CreateRectRgn(0, 0, shape.window.cx, shape.window.cy));
    UniqueHRgn clientArea(::CreateRectRgnIndirect(&client));
    ::CombineRgn(region.get(), region.get(), clientArea.get(), RGN_XOR);

    UniqueHDC memory(::CreateCompatibleDC(nullptr));
    const CSelectObject select(memory.get(), bitmap);
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof(info), &info);
    const int scanWidth = std::min<int>(info.bmWidth, client.right - client.left);
    const int scanHeight = std::min<int>(info.bmHeight, client.bottom - client.top);
    for (int y = 0; y < scanHeight; ++y) {
        int start = 0;
        for (int x = 0; x < scanWidth; ++x) {
            if (::GetPixel(memory.get(), x, y) != transparent) {
                continue;  // the run goes on
            }
            if (start < x) {
                AddRun(region.get(), client, start, x, y);
            }
            // Each transparent pixel closes the current run. With scanWidth 5 and only x = 2
            // transparent, the run 0..2 is added at x = 2, start becomes 3, and the closing run
            // 3..5 is added after the loop.
            start = x + 1;
        }
        if (start != scanWidth) {
            AddRun(region.get(), client, start, scanWidth, y);
        }
    }
    return region;
}
