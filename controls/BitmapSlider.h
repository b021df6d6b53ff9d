#pragma once
// A horizontal slider drawn from bitmaps, attached to a static control (SS_NOTIFY)
// of a dialog template: an empty and a filled track, a knob and a pressed knob.
// It takes mouse and keys itself and posts UM_SLIDER_MOVING / UM_SLIDER_MOVED
// (SliderMessages.h) to its parent, and answers the trackbar queries TBM_GETPOS,
// TBM_GETRANGEMIN and TBM_GETRANGEMAX.

#include <windows.h>

#include "controls/SliderMath.h"
#include "controls/SliderMessages.h"
#include "controls/UniqueHandle.h"
#include "controls/Wnd.h"

class CBitmapSlider : public CWnd {
public:
    CBitmapSlider() = default;

    // Loads the empty and the filled track (resources of the program) and sizes the
    // control to the empty one. False, leaving the slider as it was, when either
    // cannot be loaded.
    bool SetTrackBitmaps(UINT trackId, UINT filledId);
    // Loads the knob and the pressed knob and builds their masks (black is
    // transparent). False, leaving the slider as it was, when either cannot be loaded.
    bool SetKnobBitmaps(UINT knobId, UINT pressedId);

    // Clamps to the range and redraws; posts nothing.
    void SetValue(int value);
    int GetValue() const noexcept { return m_nValue; }
    // Stores the range; the value is not clamped again until the next setter.
    void SetRange(int rangeMin, int rangeMax) noexcept;
    int GetRangeMin() const noexcept { return m_nRangeMin; }
    int GetRangeMax() const noexcept { return m_nRangeMax; }
    void SetInsets(int left, int right) noexcept;
    // A disabled slider shows only the empty track and ignores mouse and keys;
    // disabling during a drag ends the drag without a message.
    void Enable(bool enable);
    bool IsEnabled() const noexcept { return m_bEnabled; }
    bool IsDragging() const noexcept { return m_bDragging; }

    // Paints the whole control into `dc` (client coordinates) through an off-screen
    // picture: WM_PAINT, WM_PRINTCLIENT and tests use it.
    void Paint(HDC dc) const;

protected:
    void PreSubclassWindow() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    void OnPaint();
    void OnLButtonDown(POINT point);
    void OnMouseMove(POINT point);
    void OnLButtonUp();
    void OnCaptureChanged(HWND newCapture);
    LRESULT OnGetDlgCode(WPARAM wParam, LPARAM lParam);
    bool OnKeyDown(UINT key);
    void OnSetFocus();
    void OnKillFocus();
    void OnDestroy();

private:
    slider::Geometry Geometry() const noexcept;
    // Where the knob is drawn: its centre for the value, kept on the travel.
    int KnobCentre() const noexcept;
    void Notify(UINT message) const noexcept;
    void EndDrag() noexcept;

    int m_nRangeMax = 100;
    int m_nRangeMin = 0;
    int m_nValue = 0;
    int m_nPageStep = 20;
    RECT m_rcClient{};
    int m_nTrackWidth = 0;
    int m_nTrackHeight = 0;
    int m_nKnobWidth = 0;
    int m_nKnobHeight = 0;
    int m_nInsetLeft = 0;
    int m_nInsetRight = 0;
    int m_nInsetTop = 0;
    int m_nGrabOffset = 0;
    bool m_bHasFilledTrack = false;
    bool m_bHasPressedKnob = false;
    bool m_bKnobTransparent = false;
    bool m_bKnobVisible = false;
    bool m_bTrackVisible = false;
    bool m_bDragging = false;
    bool m_bFocused = false;
    bool m_bShowFocusRect = true;
    bool m_bEnabled = true;
    UniqueHBitmap m_bmTrack;
    UniqueHBitmap m_bmTrackFilled;
    UniqueHBitmap m_bmKnob;
    UniqueHBitmap m_bmKnobMask;
    UniqueHBitmap m_bmKnobPressed;
    UniqueHBitmap m_bmKnobPressedMask;
};
