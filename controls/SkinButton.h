#pragma once
// A push button drawn from four bitmaps: normal, pressed, pointer over it and
// disabled. It follows the mouse to show the hover and pressed looks, takes a
// double-click as a second press and shows a hand cursor. Clicks reach the parent as
// ordinary BN_CLICKED commands.

#include <windows.h>

#include "controls/UniqueHandle.h"
#include "controls/Wnd.h"

// Clears the button's check state.
constexpr UINT UM_SKINBUTTON_UNCHECK = WM_USER + 0x100;  // 0x500

class CxSkinButton : public CWnd {
public:
    CxSkinButton() noexcept;
    ~CxSkinButton() override;

    // Loads the four looks from the program's bitmap resources, replacing the old
    // ones. A look that does not load stays empty and shows the system face colour.
    // Does not redraw. True when all four loaded.
    bool SetSkin(WORD normal, WORD down, WORD over, WORD disabled);

    void DrawItem(const DRAWITEMSTRUCT& item) override;

protected:
    // Makes the button owner-drawn.
    void PreSubclassWindow() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void OnLButtonDown(WPARAM wParam, LPARAM lParam, LRESULT& result);
    void OnLButtonUp(WPARAM wParam, LPARAM lParam, LRESULT& result);
    void OnLButtonDblClk(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(WPARAM wParam, LPARAM lParam, LRESULT& result);
    void OnMouseLeave();
    void OnKillFocus(WPARAM wParam, LPARAM lParam, LRESULT& result);
    void OnSetCheck(WPARAM check);
    void OnUncheck();

    // While pressed: the pushed state follows whether the pointer is over the button.
    // True when the state had to change (the change redraws the button).
    bool FollowPress();
    bool IsPointerOver() const;
    bool IsPushed() const;
    void Blit(HDC dc, const RECT& rect, HBITMAP bitmap) const;

    HCURSOR m_hHandCursor;  // shared system cursor: not destroyed
    bool m_bChecked = false;
    int m_nButtonKind = 0;  // BS_PUSHBUTTON
    bool m_bHover = false;
    bool m_bMousePressed = false;
    UniqueHBitmap m_bmNormal;
    UniqueHBitmap m_bmDown;
    UniqueHBitmap m_bmDisabled;
    UniqueHBitmap m_bmOver;
    COLORREF m_crText;
};
