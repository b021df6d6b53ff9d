#pragma once
// The shape of a skinned window, built from its background bitmap: every pixel that
// is not the transparent colour, within the client area, plus the window's frame.
// The pixels are read in one pass with GetDIBits, a band of rows at a time through
// one small buffer, and the region is assembled from one small region per row,
// merged pairwise. Under Wine this is dozens of times faster than a region per
// pixel run read with GetPixel, and than one ExtCreateRegion call with every
// rectangle (see scripts/bench-region.sh).

#include <windows.h>

#include <functional>
#include <vector>

#include "controls/RegionRuns.h"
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

// Calls `visit` with each of the top `height` rows of `bitmap` (no more than it
// has), top to bottom, and the runs of its first `width` pixels that are not
// `transparent`. `visit` returns false to stop. False when the pixels cannot be
// read or `visit` stopped. The bitmap must not be selected into a device context.
using OpaqueRowVisitor = std::function<bool(int y, const std::vector<region::OpaqueRun>& runs)>;
bool ForEachOpaqueRow(HBITMAP bitmap, COLORREF transparent, int width, int height, const OpaqueRowVisitor& visit);

// Unites rows of runs into one region: a small region per row, merged pairwise at
// the end, so each rectangle takes part in about log2(rows) unions of regions of
// similar size instead of one union per rectangle with a growing region.
class CRowRegionMerger {
public:
    // False when GDI cannot create the row's region.
    bool AddRow(int y, const std::vector<region::OpaqueRun>& runs);
    // The union of the rows added (empty when none had runs); empty on failure.
    UniqueHRgn Finish();

private:
    std::vector<DWORD> m_buffer;  // one row's RGNDATA, DWORD-aligned
    std::vector<UniqueHRgn> m_rows;
};

// The opaque pixels of the top-left `width` x `height` pixels of `bitmap` (no more
// than the bitmap has), in bitmap coordinates. Empty only when GDI fails.
UniqueHRgn OpaqueRegionOfBitmap(HBITMAP bitmap, COLORREF transparent, int width, int height);

// The window region of a window shaped by `bitmap` drawn at its client origin: the
// frame (the window outside its client area) and the opaque pixels within the
// client area, in window coordinates. Empty only when GDI fails.
UniqueHRgn TransparentWindowRegion(HBITMAP bitmap, COLORREF transparent, const WindowShape& shape);
