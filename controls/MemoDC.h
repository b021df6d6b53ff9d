#pragma once
// Double buffering for one paint: drawing goes into an off-screen bitmap the size
// of the painted rectangle, which is copied to the target once, when the object
// ends (or at Finish). The memory DC uses the target's mapping, so callers draw in
// the target's logical coordinates. A printer or metafile target is drawn into
// directly.

#include <windows.h>

#include "controls/UniqueHandle.h"

class CMemoDC {
public:
    // `rect` in the target's logical coordinates, or null for the target's clip box.
    // With `copyBackground` the picture starts as the target's picture in the
    // rectangle, otherwise filled with the target's background colour.
    CMemoDC(HDC target, const RECT* rect = nullptr, bool copyBackground = false);
    ~CMemoDC();

    CMemoDC(const CMemoDC&) = delete;
    CMemoDC& operator=(const CMemoDC&) = delete;

    // The DC to draw into: the memory DC, or the target when drawing directly.
    HDC get() const noexcept { return m_bMemDC ? m_memDC.get() : m_pDC; }
    const RECT& Rect() const noexcept { return m_rect; }
    // Whether the picture goes through an off-screen bitmap.
    bool Buffered() const noexcept { return m_bMemDC; }

    // Copies the picture to the target and selects the memory DC's previous bitmap
    // back. Only the first call (or the destructor) copies.
    void Finish() noexcept;

private:
    UniqueHBitmap m_bitmap;          // the off-screen picture
    HGDIOBJ m_oldBitmap = nullptr;   // the memory DC's bitmap before ours
    HDC m_pDC;                       // the target
    RECT m_rect{};
    bool m_bMemDC = false;
    UniqueHDC m_memDC;               // declared last: deleted before the bitmap
};
