/*
 * Paints a dialog's client area from one bitmap resource, shapes the window to it, and lets a
 * press drag the window. SetBitmap loads the bitmap and calls MakeWindowRegion, which applies the
 * region WindowRegion builds once per key and then copies from m_regions. HandleMessage sends
 * erase and left-press messages to the painting and drag handlers and leaves the rest to CDialog.
 */
#include "controls/BitmapDialog.h"

#include <windowsx.h>

#include <algorithm>

#include "controls/GdiGuards.h"
#include "controls/WindowRegion.h"

bool CBitmapDialog::SetBitmap(WORD id)
{
    // Everything is cleared first, so a failed load leaves no background and no stale id.
    m_pBitmap.reset();
    m_bBitmapOwned = 0;
    m_bPaintBitmap = 0;
    m_nBitmapId = 0;

    m_pBitmap.reset(::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)));
    if (!m_pBitmap) {
        return false;
    }
    m_bBitmapOwned = 1;
    m_bPaintBitmap = 1;
    m_nBitmapId = id;
    MakeWindowRegion();
    return true;
}

void CBitmapDialog::MakeWindowRegion()
{
    UniqueHRgn region = WindowRegion();
    if (region && ::SetWindowRgn(m_hWnd, region.get(), TRUE)) {
        // On failure the guard deletes the region; on success it is released because the window
        // now holds it.
        region.release();  // the window owns it now
    }
}

UniqueHRgn CBitmapDialog::WindowRegion()
{
    // A transparent shape needs a bitmap. Without one, or without a window, no region is made.
    if (!m_hWnd || (m_bTransparentRegion && !m_pBitmap)) {
        return UniqueHRgn();
    }
    RegionKey key;
    key.shape = ShapeOfWindow(m_hWnd);
    key.transparentRegion = m_bTransparentRegion != 0;
    // A rectangular region leaves bitmap and colour out of the key, so rectangles for different
    // backgrounds share one entry.
    if (key.transparentRegion) {
        // The rectangle depends on the window's size only.
        key.bitmapId = m_nBitmapId;
        key.transparent = m_crTransparent;
    }
    // The cache gives a copy, so the caller can hand it to SetWindowRgn without losing the stored
    // one.
    if (UniqueHRgn cached = m_regions.CopyOf(key)) {
        return cached;
    }
    UniqueHRgn built = key.transparentRegion
                           ? TransparentWindowRegion(m_pBitmap.get(), m_crTransparent, key.shape)
                           : UniqueHRgn(::CreateRectRgn(0, 0, key.shape.window.cx, key.shape.window.cy));
    if (!built) {
        return UniqueHRgn();
    }
    return m_regions.Store(key, std::move(built));
}

bool CBitmapDialog::PaintBitmap(HDC dc, const RECT& client) const
{
    if (!m_bPaintBitmap || !m_pBitmap) {
        return false;
    }
    BITMAP info{};
    ::GetObjectW(m_pBitmap.get(), sizeof(info), &info);
    UniqueHDC memory(::CreateCompatibleDC(dc));
    if (!memory) {
        return false;
    }
    const CSelectObject select(memory.get(), m_pBitmap.get());
    // A smaller bitmap leaves the rest of the client area as it was.
    const int width = std::min<int>(client.right - client.left, info.bmWidth);
    const int height = std::min<int>(client.bottom - client.top, info.bmHeight);
    ::BitBlt(dc, 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
    return true;
}

bool CBitmapDialog::OnEraseBkgnd(HDC dc)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    return PaintBitmap(dc, client);
}

void CBitmapDialog::OnLButtonDown(POINT point)
{
    if (!m_bDragAnywhere) {
        return;
    }
    // The window manager moves the window as if its caption had been pressed; the
    // message carries the press in screen coordinates.
    ::ClientToScreen(m_hWnd, &point);
    ::PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

bool CBitmapDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_ERASEBKGND:
        if (OnEraseBkgnd(reinterpret_cast<HDC>(wParam))) {
            result = TRUE;
            return true;
        }
        // Returning false lets the default erase run when no background was painted.
        return false;
    case WM_LBUTTONDOWN:
        OnLButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return false;  // the default processing runs as well
    default:
        return CDialog::HandleMessage(message, wParam, lParam, result);
    }
}
