/*
 * Builds window regions from bitmaps, where every pixel that differs from a transparent colour is
 * opaque. ForEachOpaqueRow reads the bitmap in bands of rows and passes each row's opaque runs to
 * a visitor. CRowRegionMerger turns each row into a one-pixel-high region and ORs the rows
 * together in pairs. TransparentWindowRegion shifts the result into the client area and keeps the
 * non-client frame whole around it.
 */
#include "controls/WindowRegion.h"

#include <algorithm>
#include <cstdint>

#include "controls/GdiGuards.h"

namespace {

// Rows read per GetDIBits call: one buffer of a few dozen kilobytes, reused for the
// whole bitmap, costs far less than first touching a buffer for every pixel.
constexpr int kBandRows = 16;

UniqueHRgn EmptyRegion()
{
    // An empty rectangle gives an empty region. It is the base for copies and the result when no
    // row has opaque pixels.
    return UniqueHRgn(::CreateRectRgn(0, 0, 0, 0));
}

}  // namespace

bool WindowShape::operator==(const WindowShape& other) const
{
    // The window's screen position is not compared: only the window size and the client rectangle.
    return window.cx == other.window.cx && window.cy == other.window.cy && ::EqualRect(&client, &other.client);
}

WindowShape ShapeOfWindow(HWND hwnd)
{
    WindowShape shape;
    RECT windowRect{};
    ::GetWindowRect(hwnd, &windowRect);
    shape.window = SIZE{windowRect.right - windowRect.left, windowRect.bottom - windowRect.top};
    RECT client{};
    ::GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    ::OffsetRect(&client, origin.x - windowRect.left, origin.y - windowRect.top);
    shape.client = client;
    return shape;
}

UniqueHRgn CopyRegion(HRGN source)
{
    UniqueHRgn copy = EmptyRegion();
    // A failed creation or copy yields an empty handle, never a partial region.
    if (!copy || ::CombineRgn(copy.get(), source, nullptr, RGN_COPY) == ERROR) {
        return UniqueHRgn();
    }
    return copy;
}

bool ForEachOpaqueRow(HBITMAP bitmap, COLORREF transparent, int width, int height, const OpaqueRowVisitor& visit)
{
    BITMAP info{};
    if (!bitmap || ::GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) {
        return false;
    }
    // Only the area inside both the bitmap and the requested size is scanned. A larger bitmap is
    // cropped, and a smaller one leaves the rest with no opaque rows.
    const int scanWidth = std::min<int>(info.bmWidth, width);
    const int scanHeight = std::min<int>(info.bmHeight, height);
    if (scanWidth <= 0 || scanHeight <= 0) {
        // Nothing to scan counts as success, with no rows visited.
        return true;
    }
    // A bottom-up 32-bit DIB: scan lines are numbered from the bottom, so row y
    // (from the top) is line bmHeight - 1 - y, and a band arrives bottom row first.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = info.bmWidth;
    bi.bmiHeader.biHeight = info.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // At 32 bits per pixel each scan line is a whole number of DWORDs, so the stride is the bitmap
    // width with no padding.
    const auto stride = static_cast<size_t>(info.bmWidth);
    std::vector<std::uint32_t> band(stride * kBandRows);
    const CClientDC screen(nullptr);
    if (!screen) {
        return false;
    }
    const std::uint32_t key = region::DibPixelFromColorRef(transparent);
    std::vector<region::OpaqueRun> runs;
    for (int top = 0; top < scanHeight; top += kBandRows) {
        const int rows = std::min(kBandRows, scanHeight - top);
        const int firstLine = info.bmHeight - top - rows;
        if (::GetDIBits(screen.get(), bitmap, static_cast<UINT>(firstLine), static_cast<UINT>(rows), band.data(), &bi,
                        DIB_RGB_COLORS) != rows) {
            return false;
        }
        for (int i = 0; i < rows; ++i) {
            runs.clear();
            // With rows 16, i 0 reads band row 15.
            region::AppendOpaqueRuns(&band[static_cast<size_t>(rows - 1 - i) * stride], scanWidth, key, runs);
            // A visitor that returns false stops the scan, and the whole call fails.
            if (!visit(top + i, runs)) {
                return false;
            }
        }
    }
    return true;
}

bool CRowRegionMerger::AddRow(int y, const std::vector<region::OpaqueRun>& runs)
{
    if (runs.empty()) {
        return true;
    }
    const size_t bytes = sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT);
    // The size is rounded up to whole DWORDs. The buffer grows as needed and is reused across
    // rows.
    m_buffer.resize((bytes + sizeof(DWORD) - 1) / sizeof(DWORD));
    auto* data = reinterpret_cast<RGNDATA*>(m_buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(runs.size());
    data->rdh.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
    // The bound takes the first run's left and the last run's right, so it relies on runs arriving
    // in left-to-right order.
    data->rdh.rcBound = RECT{runs.front().left, y, runs.back().right, y + 1};
    auto* rects = reinterpret_cast<RECT*>(data->Buffer);
    for (size_t i = 0; i < runs.size(); ++i) {
        rects[i] = RECT{runs[i].left, y, runs[i].right, y + 1};
    }
    UniqueHRgn row(::ExtCreateRegion(nullptr, static_cast<DWORD>(bytes), data));
    if (!row) {
        return false;
    }
    m_rows.push_back(std::move(row));
    return true;
}

UniqueHRgn CRowRegionMerger::Finish()
{
    // Moving the rows out leaves the merger empty and ready for reuse, whether or not the merge
    // succeeds.
    std::vector<UniqueHRgn> parts = std::move(m_rows);
    m_rows.clear();
    if (parts.empty()) {
        return EmptyRegion();
    }
    // Each round ORs neighbours, so 5 rows become 3, then 2, then 1. An odd last region passes
    // unchanged to the next round.
    while (parts.size() > 1) {
        size_t kept = 0;
        for (size_t i = 0; i < parts.size(); i += 2) {
            if (i + 1 < parts.size() &&
                ::CombineRgn(parts[i].get(), parts[i].get(), parts[i + 1].get(), RGN_OR) == ERROR) {
                return UniqueHRgn();
            }
            // kept never passes i, so each move goes into a slot already read. When kept equals i
            // the move is a self-move, which the handle's self-assignment check leaves intact.
            parts[kept++] = std::move(parts[i]);
        }
        parts.resize(kept);
    }
    return std::move(parts.front());
}

UniqueHRgn OpaqueRegionOfBitmap(HBITMAP bitmap, COLORREF transparent, int width, int height)
{
    CRowRegionMerger merger;
    // Any failure while reading rows or building row regions makes this return an empty handle.
    if (!ForEachOpaqueRow(bitmap, transparent, width, height,
                          [&merger](int y, const std::vector<region::OpaqueRun>& runs) {
                              return merger.AddRow(y, runs);
                          })) {
        return UniqueHRgn();
    }
    return merger.Finish();
}

UniqueHRgn TransparentWindowRegion(HBITMAP bitmap, COLORREF transparent, const WindowShape& shape)
{
    const RECT& client = shape.client;
    UniqueHRgn opaque =
        OpaqueRegionOfBitmap(bitmap, transparent, client.right - client.left, client.bottom - client.top);
    UniqueHRgn frame(::CreateRectRgn(0, 0, shape.window.cx, shape.window.cy));
    UniqueHRgn clientArea(::CreateRectRgnIndirect(&client));
    // XOR of the whole window with the client area leaves the frame ring. The opaque region,
    // shifted from client to window coordinates, is then added to it. Example: a 100x100 window
    // with client 8,30 to 92,92 keeps a 30-pixel top band and 8-pixel borders.
    if (!opaque || !frame || !clientArea ||
        ::CombineRgn(frame.get(), frame.get(), clientArea.get(), RGN_XOR) == ERROR ||
        ::OffsetRgn(opaque.get(), client.left, client.top) == ERROR ||
        ::CombineRgn(frame.get(), frame.get(), opaque.get(), RGN_OR) == ERROR) {
        return UniqueHRgn();
    }
    return frame;
}
