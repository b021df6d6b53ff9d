/*
 * Sets up the double buffer in the constructor and copies it out in Finish. The constructor picks
 * the rectangle and, unless the target is a raster printer or metafile, makes a memory DC and a
 * bitmap sized in device pixels. It gives the memory DC the target's mapping, then seeds the
 * picture with the target's pixels or its background colour. Finish, reached at the latest from
 * the destructor, copies the picture back once and restores the memory DC's old bitmap.
 */
#include "controls/MemoDC.h"

namespace {

bool DrawsDirectly(HDC target)
{
    const int technology = ::GetDeviceCaps(target, TECHNOLOGY);
    return technology == DT_RASPRINTER || technology == DT_METAFILE;
}

}  // namespace

CMemoDC::CMemoDC(HDC target, const RECT* rect, bool copyBackground) : m_pDC(target)
{
    if (rect) {
        m_rect = *rect;
    } else {
        ::GetClipBox(target, &m_rect);
    }
    if (!DrawsDirectly(target)) {
        m_memDC.reset(::CreateCompatibleDC(target));
        RECT device = m_rect;
        ::LPtoDP(target, reinterpret_cast<POINT*>(&device), 2);
        const int width = device.right - device.left;
        const int height = device.bottom - device.top;
        if (m_memDC && width > 0 && height > 0) {
            m_bitmap.reset(::CreateCompatibleBitmap(target, width, height));
        }
        if (m_bitmap) {
            m_oldBitmap = ::SelectObject(m_memDC.get(), m_bitmap.get());
            m_bMemDC = m_oldBitmap && m_oldBitmap != HGDI_ERROR;
        }
        if (!m_bMemDC) {
            // Nothing to buffer (an empty rectangle) or no memory for it: draw
            // directly rather than into a DC nobody sees.
            m_memDC.reset();
        }
    }
    // With the target's map mode and extents, and the window origin at the rectangle's corner,
    // logical (m_rect.left, m_rect.top) lands on the bitmap's pixel (0, 0).
    if (m_bMemDC) {
        SIZE extent{};
        ::SetMapMode(m_memDC.get(), ::GetMapMode(target));
        ::GetWindowExtEx(target, &extent);
        ::SetWindowExtEx(m_memDC.get(), extent.cx, extent.cy, nullptr);
        ::GetViewportExtEx(target, &extent);
        ::SetViewportExtEx(m_memDC.get(), extent.cx, extent.cy, nullptr);
        ::SetWindowOrgEx(m_memDC.get(), m_rect.left, m_rect.top, nullptr);
    }

    if (copyBackground) {
        if (m_bMemDC) {
            ::BitBlt(m_memDC.get(), m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top,
                     target, m_rect.left, m_rect.top, SRCCOPY);
        }
    } else {
        // A solid fill through an opaque ExtTextOut needs no brush.
        const HDC dc = get();
        // get() is the target itself when unbuffered, so direct drawing fills the target with its
        // own background colour.
        const COLORREF previous = ::SetBkColor(dc, ::GetBkColor(target));
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &m_rect, nullptr, 0, nullptr);
        ::SetBkColor(dc, previous);
    }
}

CMemoDC::~CMemoDC()
{
    Finish();
}

void CMemoDC::Finish() noexcept
{
    // m_oldBitmap is cleared after the copy, so the destructor after an explicit Finish copies
    // nothing; unbuffered painting never copies.
    if (!m_bMemDC || !m_oldBitmap) {
        return;
    }
    ::BitBlt(m_pDC, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_memDC.get(),
             m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_memDC.get(), m_oldBitmap);
    m_oldBitmap = nullptr;
}
