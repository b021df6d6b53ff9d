#pragma once
// Reads back what a window painted: its client area copied into a 32-bit bitmap, or
// what it paints into a memory DC through WM_PRINTCLIENT.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "controls/GdiGuards.h"
#include "controls/UniqueHandle.h"

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int Count(const std::function<bool(COLORREF)>& match) const
    {
        int n = 0;
        for (COLORREF c : pixels) n += match(c) ? 1 : 0;
        return n;
    }
    int Count(COLORREF colour) const
    {
        return Count([colour](COLORREF c) { return c == colour; });
    }
    // Bounding box of the matching pixels; empty when none match.
    RECT Bounds(const std::function<bool(COLORREF)>& match) const
    {
        RECT box{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (match(At(x, y))) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        }
        if (box.right == 0) box = RECT{};
        return box;
    }
};

namespace pixel_capture_detail {

// A top-down 32-bit section of the given size, selected into `dc` by the caller.
inline HBITMAP CreateSection(HDC dc, int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

inline PixelImage ReadSection(const void* bits, int width, int height)
{
    PixelImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    const auto* source = static_cast<const uint32_t*>(bits);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t bgra = source[i];
        image.pixels[i] = RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
    }
    return image;
}

}  // namespace pixel_capture_detail

// What is on the screen in the window's client area now.
inline PixelImage CaptureClient(HWND hwnd)
{
    RECT rc{};
    ::GetClientRect(hwnd, &rc);
    CClientDC window(hwnd);
    UniqueHDC memory(::CreateCompatibleDC(window.get()));
    void* bits = nullptr;
    UniqueHBitmap section(pixel_capture_detail::CreateSection(window.get(), rc.right, rc.bottom, &bits));
    if (!memory || !section) return {};
    {
        CSelectObject select(memory.get(), section.get());
        ::BitBlt(memory.get(), 0, 0, rc.right, rc.bottom, window.get(), 0, 0, SRCCOPY);
    }
    ::GdiFlush();
    return pixel_capture_detail::ReadSection(bits, rc.right, rc.bottom);
}

// What the window paints through WM_PRINTCLIENT over a background of `background`.
inline PixelImage PrintClient(HWND hwnd, COLORREF background)
{
    RECT rc{};
    ::GetClientRect(hwnd, &rc);
    CClientDC screen(nullptr);
    UniqueHDC memory(::CreateCompatibleDC(screen.get()));
    void* bits = nullptr;
    UniqueHBitmap section(pixel_capture_detail::CreateSection(screen.get(), rc.right, rc.bottom, &bits));
    if (!memory || !section) return {};
    {
        CSelectObject select(memory.get(), section.get());
        UniqueHBrush brush(::CreateSolidBrush(background));
        ::FillRect(memory.get(), &rc, brush.get());
        ::SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.get()), PRF_CLIENT);
    }
    ::GdiFlush();
    return pixel_capture_detail::ReadSection(bits, rc.right, rc.bottom);
}
