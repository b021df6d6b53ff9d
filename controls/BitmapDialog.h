#pragma once
// A dialog skinned with one bitmap resource: the bitmap is the client area's
// background, the window's shape can be cut to the bitmap's non-transparent pixels,
// and a press anywhere can drag the window.

#include <windows.h>

#include "controls/Dialog.h"
#include "controls/RegionCache.h"
#include "controls/UniqueHandle.h"

class CBitmapDialog : public CDialog {
public:
    explicit CBitmapDialog(UINT templateId) noexcept : CDialog(templateId) {}
    ~CBitmapDialog() override = default;

    // Replaces the background with bitmap resource `id` of the program and reshapes
    // the window. False, with no background and no change of shape, when the
    // resource cannot be loaded.
    bool SetBitmap(WORD id);
    // Gives the window the shape that the current settings and background make:
    // the whole window rectangle when m_bTransparentRegion is 0, else the frame and
    // the background's pixels other than m_crTransparent within the client area.
    // Call after changing either setting. Without a background a transparent shape
    // cannot be made and the window keeps its shape.
    void MakeWindowRegion();
    // The region MakeWindowRegion gives the window, as a new region the caller owns
    // (built once per background, colour and window shape, then copied). Empty when
    // there is no window, or no background for a transparent shape.
    UniqueHRgn WindowRegion();
    // Copies the background into `dc` from the top-left corner, no larger than
    // `client` and without stretching. False when no background is painted.
    bool PaintBitmap(HDC dc, const RECT& client) const;

    // Settings the owner changes directly, then calls MakeWindowRegion.
    int m_bTransparentRegion = 0;
    // No colour until the owner chooses one: nothing is transparent.
    COLORREF m_crTransparent = CLR_INVALID;
    int m_bDragAnywhere = 0;

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Handled (nonzero) when the background was painted, else the default erase runs.
    bool OnEraseBkgnd(HDC dc);
    void OnLButtonDown(POINT point);

    // Set and cleared together: a background is loaded (and owned) and painted.
    int m_bBitmapOwned = 0;
    int m_bPaintBitmap = 0;
    UniqueHBitmap m_pBitmap;

private:
    WORD m_nBitmapId = 0;
    CRegionCache m_regions;
};
