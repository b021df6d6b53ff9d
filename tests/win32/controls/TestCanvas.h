#pragma once
// An off-screen picture for tests to paint into and read pixels back from.

#include <windows.h>

#include "controls/GdiGuards.h"
#include "controls/UniqueHandle.h"

class TestCanvas {
public:
    TestCanvas(int width, int height, COLORREF fill)
    {
        const CClientDC screen(nullptr);
        m_bitmap.reset(::CreateCompatibleBitmap(screen.get(), width, height));
        m_previous = ::SelectObject(m_dc.get(), m_bitmap.get());
        Fill(RECT{0, 0, width, height}, fill);
    }
    ~TestCanvas() { ::SelectObject(m_dc.get(), m_previous); }
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    HDC get() const noexcept { return m_dc.get(); }
    COLORREF At(int x, int y) const { return ::GetPixel(m_dc.get(), x, y); }
    void Fill(const RECT& rc, COLORREF colour) const { FillRect(m_dc.get(), rc, colour); }

    // A solid fill of any DC's rectangle without a brush (an opaque ExtTextOut).
    static void FillRect(HDC dc, const RECT& rc, COLORREF colour)
    {
        const COLORREF previous = ::SetBkColor(dc, colour);
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
        ::SetBkColor(dc, previous);
    }

private:
    UniqueHDC m_dc{::CreateCompatibleDC(nullptr)};
    UniqueHBitmap m_bitmap;
    HGDIOBJ m_previous = nullptr;
};
