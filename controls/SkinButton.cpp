/*
 * Turns a button into an owner-drawn one painted from up to four bitmaps (normal, down, hover,
 * disabled), using the button face colour where a bitmap is missing. PreSubclassWindow records the
 * button's original kind before switching it to BS_OWNERDRAW, and check messages are answered from
 * m_bChecked. Mouse handling keeps two flags: m_bHover, set while leave-tracking is armed, and
 * m_bMousePressed, set between press and release. DrawItem reads both, along with the item state,
 * to choose the picture. During a captured press, FollowPress keeps the pushed state in step with
 * the pointer.
 */
#include "controls/SkinButton.h"

#include "controls/GdiGuards.h"

namespace {

// Loads from the running module's resources; empty when the resource is missing.
UniqueHBitmap LoadSkinBitmap(WORD id)
{
    return UniqueHBitmap(static_cast<HBITMAP>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
}

}  // namespace

CxSkinButton::CxSkinButton() noexcept
    : m_hHandCursor(::LoadCursorW(nullptr, IDC_HAND)), m_crText(::GetSysColor(COLOR_BTNTEXT))
{
}

// The guards delete the bitmaps; the base detaches.
CxSkinButton::~CxSkinButton() = default;

// All four bitmaps are loaded even if one fails. The result is true only when every one loaded,
// and DrawItem copes with any that are empty.
bool CxSkinButton::SetSkin(WORD normal, WORD down, WORD over, WORD disabled)
{
    m_bmNormal = LoadSkinBitmap(normal);
    m_bmDown = LoadSkinBitmap(down);
    m_bmOver = LoadSkinBitmap(over);
    m_bmDisabled = LoadSkinBitmap(disabled);
    // No edge and no focus rectangle are ever drawn: the bitmaps are the whole look.
    return m_bmNormal && m_bmDown && m_bmOver && m_bmDisabled;
}

void CxSkinButton::PreSubclassWindow()
{
    // Read before the style change below replaces the kind bits with BS_OWNERDRAW; OnSetCheck
    // needs the original kind.
    m_nButtonKind = static_cast<int>(::GetWindowLongW(m_hWnd, GWL_STYLE) & BS_TYPEMASK);
    CWnd::PreSubclassWindow();
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

bool CxSkinButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_ERASEBKGND:
        // DrawItem covers the whole button.
        result = TRUE;
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown(wParam, lParam, result);
        return true;
    case WM_LBUTTONUP:
        OnLButtonUp(wParam, lParam, result);
        return true;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(wParam, lParam);
        result = 0;
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, lParam, result);
        return true;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        result = 0;
        return true;
    case WM_KILLFOCUS:
        OnKillFocus(wParam, lParam, result);
        return true;
    case WM_SETCURSOR:
        ::SetCursor(m_hHandCursor);
        result = TRUE;
        return true;
    // Check messages are answered from m_bChecked and not passed on.
    case BM_SETCHECK:
        OnSetCheck(wParam);
        result = 0;
        return true;
    case BM_GETCHECK:
        result = m_bChecked ? BST_CHECKED : BST_UNCHECKED;
        return true;
    case UM_SKINBUTTON_UNCHECK:
        OnUncheck();
        result = 0;
        return true;
    default:
        return false;
    }
}

bool CxSkinButton::IsPointerOver() const
{
    POINT cursor{};
    // True only when this window itself is under the pointer, not a child or a window covering it.
    return ::GetCursorPos(&cursor) && ::WindowFromPoint(cursor) == m_hWnd;
}

bool CxSkinButton::IsPushed() const
{
    return (::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

// Returns true only when it changed the pushed state. Sliding off during a captured press pops the
// button up, and sliding back pushes it again.
bool CxSkinButton::FollowPress()
{
    if (!m_bMousePressed || ::GetCapture() != m_hWnd) {
        return false;
    }
    const bool over = IsPointerOver();
    if (over == IsPushed()) {
        return false;
    }
    ::SendMessageW(m_hWnd, BM_SETSTATE, over ? TRUE : FALSE, 0);
    return true;
}

void CxSkinButton::Blit(HDC dc, const RECT& rect, HBITMAP bitmap) const
{
    UniqueHDC memory(::CreateCompatibleDC(dc));
    if (!memory) {
        return;
    }
    CSelectObject select(memory.get(), bitmap);
    ::BitBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory.get(), 0, 0, SRCCOPY);
}

void CxSkinButton::DrawItem(const DRAWITEMSTRUCT& item)
{
    // The state change repaints the button in its new look.
    if (FollowPress()) {
        return;
    }

    const HDC dc = item.hDC;
    CSaveDC saved(dc);
    const RECT& rc = item.rcItem;
    RECT textRect = rc;
    ::InflateRect(&textRect, -2, 0);
    const std::wstring caption = GetWindowText();
    ::SetBkMode(dc, TRANSPARENT);

    auto fillFace = [&] { ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE)); };

    // Disabled wins over pressed and checked, and those win over hover.
    if (item.itemState & ODS_DISABLED) {
        if (m_bmDisabled) {
            Blit(dc, rc, m_bmDisabled.get());
        } else {
            fillFace();
        }
        // Engraved: a highlight copy under the grey caption, one pixel down-right.
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
        ::OffsetRect(&textRect, -1, -1);
    } else if ((item.itemState & ODS_SELECTED) || m_bChecked) {
        if (m_bmDown) {
            Blit(dc, rc, m_bmDown.get());
        } else {
            fillFace();
        }
        ::OffsetRect(&textRect, 1, 1);
        ::SetTextColor(dc, m_crText);
    } else {
        // The hover picture is used only when both the normal and hover bitmaps exist; without a
        // normal bitmap the face colour is used.
        if (!m_bmNormal) {
            fillFace();
        } else if (m_bHover && m_bmOver) {
            Blit(dc, rc, m_bmOver.get());
        } else {
            Blit(dc, rc, m_bmNormal.get());
        }
        ::SetTextColor(dc, m_crText);
    }
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CxSkinButton::OnLButtonDown(WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Cancelling leave-tracking ends the hover look for the press; if cancelling fails, the flag
    // stays set.
    if (m_bHover) {
        TRACKMOUSEEVENT track{sizeof(track), TME_CANCEL | TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&track)) {
            m_bHover = false;
        }
    }
    // The button captures the mouse and becomes pushed.
    result = Default(WM_LBUTTONDOWN, wParam, lParam);
    m_bMousePressed = true;
}

void CxSkinButton::OnLButtonUp(WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Cleared before the default handling, so a redraw during release no longer follows the press.
    m_bMousePressed = false;
    // Releases the capture and sends BN_CLICKED when the pointer is still over the button.
    result = Default(WM_LBUTTONUP, wParam, lParam);
}

void CxSkinButton::OnLButtonDblClk(WPARAM wParam, LPARAM lParam)
{
    // An owner-drawn button would only report a double-click; it is a second press.
    ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, wParam, lParam);
}

void CxSkinButton::OnMouseMove(WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // During a captured press the pushed look follows the pointer. Otherwise the first move arms
    // leave-tracking and repaints in the hover look, and later moves do nothing until
    // WM_MOUSELEAVE clears m_bHover.
    if (m_bMousePressed && ::GetCapture() == m_hWnd) {
        if (FollowPress()) {
            Invalidate(false);
        }
    } else if (!m_bHover) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
        if (::TrackMouseEvent(&track)) {
            m_bHover = true;
            Invalidate(false);
        }
    }
    result = Default(WM_MOUSEMOVE, wParam, lParam);
}

void CxSkinButton::OnMouseLeave()
{
    m_bHover = false;
    Invalidate(false);
}

void CxSkinButton::OnKillFocus(WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Losing focus mid-press ends the press, so the button stops following the pointer.
    if (::GetCapture() == m_hWnd) {
        ::ReleaseCapture();
        m_bMousePressed = false;
    }
    result = Default(WM_KILLFOCUS, wParam, lParam);
}

// BS_PUSHBUTTON and BS_DEFPUSHBUTTON never become checked. Other kinds are checked only by
// BST_CHECKED, so BST_INDETERMINATE unchecks.
void CxSkinButton::OnSetCheck(WPARAM check)
{
    // A push button has no checked state.
    m_bChecked = m_nButtonKind != BS_PUSHBUTTON && m_nButtonKind != BS_DEFPUSHBUTTON && check == BST_CHECKED;
    Invalidate(false);
}

void CxSkinButton::OnUncheck()
{
    // Repaints only when the check actually changes.
    if (m_bChecked) {
        m_bChecked = false;
        Invalidate(false);
    }
}
