#include "controls/WindowRegion.h"

#include <algorithm>

#include "controls/GdiGuards.h"
#include "controls/RegionRuns.h"

namespace {

UniqueHRgn EmptyRegion()
{
    return UniqueHRgn(::CreateRectRgn(0, 0, 0, 0));
}

// One row's runs as a region: a small RGNDATA, which ExtCreateRegion takes quickly.
class RowRegionBuilder {
public:
    UniqueHRgn Build(const std::vector<region::OpaqueRun>& runs, int y)
    {
        const size_t bytes = sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT);
        m_buffer.resize((bytes + sizeof(DWORD) - 1) / sizeof(DWORD));
        auto* data = reinterpret_cast<RGNDATA*>(m_buffer.data());
        data->rdh.dwSize = sizeof(RGNDATAHEADER);
        data->rdh.iType = RDH_RECTANGLES;
        data->rdh.nCount = static_cast<DWORD>(runs.size());
        data->rdh.nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
        data->rdh.rcBound = RECT{runs.front().left, y, runs.back().right, y + 1};
        auto* rects = reinterpret_cast<RECT*>(data->Buffer);
        for (size_t i = 0; i < runs.size(); ++i) {
            rects[i] = RECT{runs[i].left, y, runs[i].right, y + 1};
        }
        return UniqueHRgn(::ExtCreateRegion(nullptr, static_cast<DWORD>(bytes), data));
    }

private:
    std::vector<DWORD> m_buffer;  // DWORD-aligned, as RGNDATA needs
};

// Unites neighbours pairwise until one region is left: each region takes part in
// about log2(rows) unions of similar-sized regions instead of one growing region
// taking every row.
UniqueHRgn MergePairwise(std::vector<UniqueHRgn>& parts)
{
    if (parts.empty()) {
        return EmptyRegion();
    }
    while (parts.size() > 1) {
        size_t kept = 0;
        for (size_t i = 0; i < parts.size(); i += 2) {
            if (i + 1 < parts.size() &&
                ::CombineRgn(parts[i].get(), parts[i].get(), parts[i + 1].get(), RGN_OR) == ERROR) {
                return UniqueHRgn();
            }
            parts[kept++] = std::move(parts[i]);
        }
        parts.resize(kept);
    }
    return std::move(parts.front());
}

}  // namespace

bool ReadBitmapPixels(HBITMAP bitmap, const BITMAP& info, std::vector<std::uint32_t>& pixels)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = info.bmWidth;
    bi.bmiHeader.biHeight = -info.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    pixels.resize(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
    const CClientDC screen(nullptr);
    return screen && ::GetDIBits(screen.get(), bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &bi,
                                 DIB_RGB_COLORS) == info.bmHeight;
}

bool WindowShape::operator==(const WindowShape& other) const
{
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
    if (!copy || ::CombineRgn(copy.get(), source, nullptr, RGN_COPY) == ERROR) {
        return UniqueHRgn();
    }
    return copy;
}

UniqueHRgn OpaqueRegionOfBitmap(HBITMAP bitmap, COLORREF transparent, int width, int height)
{
    BITMAP info{};
    if (!bitmap || ::GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) {
        return UniqueHRgn();
    }
    const int scanWidth = std::min<int>(info.bmWidth, width);
    const int scanHeight = std::min<int>(info.bmHeight, height);
    if (scanWidth <= 0 || scanHeight <= 0) {
        return EmptyRegion();
    }
    std::vector<std::uint32_t> pixels;
    if (!ReadBitmapPixels(bitmap, info, pixels)) {
        return UniqueHRgn();
    }

    const std::uint32_t key = region::DibPixelFromColorRef(transparent);
    std::vector<region::OpaqueRun> runs;
    std::vector<UniqueHRgn> rows;
    rows.reserve(static_cast<size_t>(scanHeight));
    RowRegionBuilder builder;
    for (int y = 0; y < scanHeight; ++y) {
        runs.clear();
        region::AppendOpaqueRuns(&pixels[static_cast<size_t>(y) * static_cast<size_t>(info.bmWidth)], scanWidth,
                                 key, runs);
        if (runs.empty()) {
            continue;
        }
        UniqueHRgn row = builder.Build(runs, y);
        if (!row) {
            return UniqueHRgn();
        }
        rows.push_back(std::move(row));
    }
    return MergePairwise(rows);
}

UniqueHRgn TransparentWindowRegion(HBITMAP bitmap, COLORREF transparent, const WindowShape& shape)
{
    const RECT& client = shape.client;
    UniqueHRgn opaque =
        OpaqueRegionOfBitmap(bitmap, transparent, client.right - client.left, client.bottom - client.top);
    UniqueHRgn frame(::CreateRectRgn(0, 0, shape.window.cx, shape.window.cy));
    UniqueHRgn clientArea(::CreateRectRgnIndirect(&client));
    if (!opaque || !frame || !clientArea ||
        ::CombineRgn(frame.get(), frame.get(), clientArea.get(), RGN_XOR) == ERROR ||
        ::OffsetRgn(opaque.get(), client.left, client.top) == ERROR ||
        ::CombineRgn(frame.get(), frame.get(), opaque.get(), RGN_OR) == ERROR) {
        return UniqueHRgn();
    }
    return frame;
}
