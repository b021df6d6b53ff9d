#include "controls/BitmapSlider.h"

#include <windowsx.h>

#include "controls/GdiGuards.h"
#include "controls/MaskedBitmap.h"
#include "controls/MemoDC.h"

namespace {

constexpr COLORREF kKnobTransparent = RGB(0, 0, 0);

UniqueHBitmap LoadProgramBitmap(UINT id)
{
    return UniqueHBitmap(::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)));
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof(info), &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// Copies columns [left, right) of `bitmap` to the same place in `dc`.
void CopyColumns(HDC dc, HDC source, HBITMAP bitmap, int left, int right, int height)
{
    if (right <= left) {
        return;
    }
    const CSelectObject select(source, bitmap);
    ::BitBlt(dc, left, 0, right - left, height, source, left, 0, SRCCOPY);
}

bool KeyFromVirtualKey(UINT vk, slider::Key& key)
{
    switch (vk) {
    case VK_PRIOR: key = slider::Key::PageUp; return true;
    case VK_NEXT: key = slider::Key::PageDown; return true;
    case VK_END: key = slider::Key::End; return true;
    case VK_HOME: key = slider::Key::Home; return true;
    case VK_LEFT: key = slider::Key::Left; return true;
    case VK_UP: key = slider::Key::Up; return true;
    case VK_RIGHT: key = slider::Key::Right; return true;
    case VK_DOWN: key = slider::Key::Down; return true;
    default: return false;
    }
}

}  // namespace

void CBitmapSlider::PreSubclassWindow()
{
    // A static without SS_NOTIFY lets every click through to its parent.
    ModifyStyle(0, SS_NOTIFY);
    m_rcClient = GetClientRect();
}

bool CBitmapSlider::SetTrackBitmaps(UINT trackId, UINT filledId)
{
    UniqueHBitmap track = LoadProgramBitmap(trackId);
    UniqueHBitmap filled = track ? LoadProgramBitmap(filledId) : UniqueHBitmap();
    if (!track || !filled) {
        return false;
    }
    m_bmTrack = std::move(track);
    m_bmTrackFilled = std::move(filled);
    m_bHasFilledTrack = true;
    const SIZE size = SizeOf(m_bmTrack.get());
    m_nTrackWidth = size.cx;
    m_nTrackHeight = size.cy;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_nTrackWidth, m_nTrackHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_rcClient = GetClientRect();
    m_bTrackVisible = true;
    return true;
}

bool CBitmapSlider::SetKnobBitmaps(UINT knobId, UINT pressedId)
{
    UniqueHBitmap knob = LoadProgramBitmap(knobId);
    UniqueHBitmap pressed = knob ? LoadProgramBitmap(pressedId) : UniqueHBitmap();
    if (!knob || !pressed) {
        return false;
    }
    UniqueHBitmap knobMask = BuildMask(knob.get(), kKnobTransparent);
    UniqueHBitmap pressedMask = BuildMask(pressed.get(), kKnobTransparent);
    if (!knobMask || !pressedMask) {
        return false;
    }
    m_bmKnob = std::move(knob);
    m_bmKnobMask = std::move(knobMask);
    m_bmKnobPressed = std::move(pressed);
    m_bmKnobPressedMask = std::move(pressedMask);
    m_bHasPressedKnob = true;
    const SIZE size = SizeOf(m_bmKnob.get());
    m_nKnobWidth = size.cx;
    m_nKnobHeight = size.cy;
    if (!m_bTrackVisible) {
        m_rcClient = GetClientRect();
        m_nTrackWidth = m_rcClient.right - m_rcClient.left;
        m_nTrackHeight = m_rcClient.bottom - m_rcClient.top;
    }
    m_bKnobTransparent = true;
    m_bKnobVisible = true;
    return true;
}

void CBitmapSlider::SetValue(int value)
{
    m_nValue = slider::ClampToRange(value, m_nRangeMin, m_nRangeMax);
    Invalidate(true);
}

void CBitmapSlider::SetRange(int rangeMin, int rangeMax) noexcept
{
    m_nRangeMin = rangeMin;
    m_nRangeMax = rangeMax;
}

void CBitmapSlider::SetInsets(int left, int right) noexcept
{
    m_nInsetLeft = left;
    m_nInsetRight = right;
}

void CBitmapSlider::Enable(bool enable)
{
    m_bEnabled = enable;
    if (!enable && m_bDragging) {
        EndDrag();
    }
    Invalidate(true);
}

slider::Geometry CBitmapSlider::Geometry() const noexcept
{
    slider::Geometry g;
    g.width = m_nTrackWidth;
    g.knobWidth = m_nKnobWidth;
    g.insetLeft = m_nInsetLeft;
    g.insetRight = m_nInsetRight;
    g.rangeMin = m_nRangeMin;
    g.rangeMax = m_nRangeMax;
    return g;
}

int CBitmapSlider::KnobCentre() const noexcept
{
    // A value left outside the range by SetRange would put the knob off the track
    // (or split the track at a column it does not have); it is shown at the end of
    // the travel instead until the next setter clamps it.
    const slider::Geometry g = Geometry();
    return slider::ClampToTravel(g, slider::ValueToPixel(g, m_nValue));
}

void CBitmapSlider::Paint(HDC dc) const
{
    if (::IsRectEmpty(&m_rcClient)) {
        return;
    }
    CMemoDC memo(dc, &m_rcClient, false);
    const HDC target = memo.get();
    UniqueHDC source(::CreateCompatibleDC(dc));
    if (!source) {
        return;
    }
    const int centre = KnobCentre();
    if (m_bTrackVisible) {
        if (m_bHasFilledTrack && m_bEnabled) {
            CopyColumns(target, source.get(), m_bmTrack.get(), centre, m_nTrackWidth, m_nTrackHeight);
            CopyColumns(target, source.get(), m_bmTrackFilled.get(), 0, centre, m_nTrackHeight);
        } else {
            CopyColumns(target, source.get(), m_bmTrack.get(), 0, m_nTrackWidth, m_nTrackHeight);
        }
    }
    if (m_bKnobVisible && m_bEnabled) {
        const bool pressed = m_bHasPressedKnob && m_bDragging;
        const HBITMAP knob = pressed ? m_bmKnobPressed.get() : m_bmKnob.get();
        // Each knob through its own mask: the pressed knob may have another shape.
        const HBITMAP mask = pressed ? m_bmKnobPressedMask.get() : m_bmKnobMask.get();
        const int x = centre - m_nKnobWidth / 2;
        if (m_bKnobTransparent) {
            DrawMasked(target, x, m_nInsetTop, m_nKnobWidth, m_nKnobHeight, knob, mask);
        } else {
            const CSelectObject select(source.get(), knob);
            ::BitBlt(target, x, m_nInsetTop, m_nKnobWidth, m_nKnobHeight, source.get(), 0, 0, SRCCOPY);
        }
    }
    if (m_bShowFocusRect && m_bFocused && m_bEnabled) {
        ::DrawFocusRect(target, &m_rcClient);
    }
}

void CBitmapSlider::OnPaint()
{
    const CPaintDC dc(m_hWnd);
    Paint(dc.get());
}

void CBitmapSlider::Notify(UINT message) const noexcept
{
    ::PostMessageW(GetParent(), message, static_cast<WPARAM>(GetDlgCtrlID()), static_cast<LPARAM>(m_nValue));
}

void CBitmapSlider::EndDrag() noexcept
{
    // Cleared first: the capture change that follows must not end the drag again.
    m_bDragging = false;
    if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
    }
}

void CBitmapSlider::OnLButtonDown(POINT point)
{
    ::SetCapture(m_hWnd);
    ::SetFocus(m_hWnd);
    m_bDragging = true;
    // Measured from where the knob is drawn, which is where the user pressed it.
    m_nGrabOffset = slider::GrabOffset(point.x, KnobCentre(), m_nKnobWidth);
    OnMouseMove(point);
    Invalidate(true);
}

void CBitmapSlider::OnMouseMove(POINT point)
{
    if (!m_bDragging || !m_bEnabled) {
        return;
    }
    const slider::Geometry g = Geometry();
    const int x = slider::ClampToTravel(g, point.x - m_nGrabOffset);
    if (x != slider::ValueToPixel(g, m_nValue)) {
        m_nValue = slider::ClampToRange(slider::PixelToValue(g, x), m_nRangeMin, m_nRangeMax);
        Invalidate(true);
        Notify(UM_SLIDER_MOVING);
    }
}

void CBitmapSlider::OnLButtonUp()
{
    if (!m_bDragging) {
        // A release without a press on this slider ends no drag.
        return;
    }
    EndDrag();
    Invalidate(true);
    Notify(UM_SLIDER_MOVED);
}

void CBitmapSlider::OnCaptureChanged(HWND newCapture)
{
    // Someone else took the mouse during a drag (a menu, another window): the drag
    // ends where it is, as if the button had been released.
    if (m_bDragging && newCapture != m_hWnd) {
        m_bDragging = false;
        Invalidate(true);
        Notify(UM_SLIDER_MOVED);
    }
}

LRESULT CBitmapSlider::OnGetDlgCode(WPARAM wParam, LPARAM lParam)
{
    // Every key but Tab, which must still move the focus on. The dialog passes the
    // key's message along; a caller without one leaves the key state to tell.
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    const bool tab = (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) || ::GetKeyState(VK_TAB) < 0;
    if (tab) {
        return Default(WM_GETDLGCODE, wParam, lParam);
    }
    return DLGC_WANTALLKEYS;
}

bool CBitmapSlider::OnKeyDown(UINT vk)
{
    slider::Key key{};
    if (!KeyFromVirtualKey(vk, key)) {
        return false;
    }
    SetValue(slider::ValueAfterKey(key, m_nValue, m_nPageStep, m_nRangeMin, m_nRangeMax));
    Notify(UM_SLIDER_MOVED);
    return true;
}

void CBitmapSlider::OnSetFocus()
{
    m_bFocused = true;
    Invalidate(true);
}

void CBitmapSlider::OnKillFocus()
{
    m_bFocused = false;
    Invalidate(true);
}

void CBitmapSlider::OnDestroy()
{
    m_bmTrack.reset();
    m_bmTrackFilled.reset();
    m_bmKnob.reset();
    m_bmKnobMask.reset();
    m_bmKnobPressed.reset();
    m_bmKnobPressedMask.reset();
    m_bTrackVisible = m_bHasFilledTrack = false;
    m_bKnobVisible = m_bHasPressedKnob = m_bKnobTransparent = false;
    m_bDragging = m_bFocused = false;
}

bool CBitmapSlider::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_ERASEBKGND:
        result = TRUE;  // the paint covers everything
        return true;
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        result = 0;
        return true;
    // The standard trackbar queries, so that tools outside the program (automation,
    // tests) can read the position and the range.
    case TBM_GETPOS:
        result = m_nValue;
        return true;
    case TBM_GETRANGEMIN:
        result = m_nRangeMin;
        return true;
    case TBM_GETRANGEMAX:
        result = m_nRangeMax;
        return true;
    case WM_ENABLE:
        // The static would paint its own look straight onto the screen here, over the
        // slider, and nothing repaints it. The look follows Enable, not the window.
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A disabled slider ignores the press entirely: no focus, no capture, no
        // message, not even the static's click notification.
        if (m_bEnabled) {
            OnLButtonDown(point);
            result = Default(message, wParam, lParam);
        }
        return true;
    case WM_MOUSEMOVE:
        if (m_bEnabled) {
            OnMouseMove(point);
            result = Default(message, wParam, lParam);
        }
        return true;
    case WM_LBUTTONUP:
        if (m_bEnabled) {
            OnLButtonUp();
            result = Default(message, wParam, lParam);
        }
        return true;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(reinterpret_cast<HWND>(lParam));
        return false;
    case WM_GETDLGCODE:
        result = OnGetDlgCode(wParam, lParam);
        return true;
    case WM_KEYDOWN:
        if (m_bEnabled) {
            OnKeyDown(static_cast<UINT>(wParam));
            result = Default(message, wParam, lParam);
        }
        return true;
    case WM_SETFOCUS:
        result = Default(message, wParam, lParam);
        OnSetFocus();
        return true;
    case WM_KILLFOCUS:
        result = Default(message, wParam, lParam);
        OnKillFocus();
        return true;
    case WM_DESTROY:
        result = Default(message, wParam, lParam);
        OnDestroy();
        return true;
    default:
        return false;
    }
}
