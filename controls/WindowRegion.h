#pragma once
// The shape of a skinned window, built from its background bitmap: every pixel that
// is not the transparent colour, within the client area, plus the window's frame.
// The pixels are read in one GetDIBits pass and the region is assembled from one
// small region per row, merged pairwise (far faster under Wine than a region per
// pixel run or one ExtCreateRegion call with every rectangle).

#include <windows.h>

#include <cstdint>
#include <vector>

#include "controls/UniqueHandle.h"

// A window's size and where its client area sits, in window coordinates.
struct WindowShape {
    SIZE window{};
    RECT client{};
    bool operator==(const WindowShape& other) const;
};
WindowShape ShapeOfWindow(HWND hwnd);

// A new region equal to `source`, owned by the caller (SetWindowRgn takes ownership
// of the region it is given, so a cached region is handed out as a copy).
UniqueHRgn CopyRegion(HRGN source);

// Reads every pixel of `bitmap` in one pass as 32-bit top-down rows (0x00RRGGBB),
// `info` being the bitmap's GetObject record. The bitmap must not be selected into
// a device context.
bool ReadBitmapPixels(HBITMAP bitmap, const BITMAP& info, std::vector<std::uint32_t>& pixels);

// The opaque pixels of the top-left `width` x `height` pixels of `bitmap` (no more
// than the bitmap has), in bitmap coordinates. The bitmap must not be selected into
// a device context. Null only when GDI fails.
UniqueHRgn OpaqueRegionOfBitmap(HBITMAP bitmap, COLORREF transparent, int width, int height);

// The window region of a window shaped by `bitmap` drawn at its client origin: the
// frame (the window outside its client area) and the opaque pixels within the
// client area, in window coordinates. Null only when GDI fails.
UniqueHRgn TransparentWindowRegion(HBITMAP bitmap, COLORREF transparent, const WindowShape& shape);
