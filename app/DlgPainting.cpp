// The dialog's own painting: the minimised icon, and its answers to the controls'
// colour queries (see-through readouts, the duty edit boxes in the skin's colour on
// black, the Smart Fan box on the artwork). The answers come from ui/ControlColours.

#include "app/VantrelZEVOvuZizorevDlg.h"
#include "controls/GdiGuards.h"
#include "fan/ManualControl.h"
#include "resources/resource.h"
#include "ui/ControlColours.h"
#include "ui/ReadoutFonts.h"
#include "ui/SkinCatalog.h"

bool CVantrelZEVOvuZizorevDlg::OnPaint()
{
    if (!::IsIconic(m_hWnd)) {
        return false;  // the default painting erases with the background picture
    }
    CPaintDC dc(m_hWnd);
    ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    PaintMinimisedIcon(dc.get(), client);
    return true;
}

void CVantrelZEVOvuZizorevDlg::PaintMinimisedIcon(HDC dc, const RECT& client) const
{
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    const int x = client.left + (client.right - client.left - iconWidth + 1) / 2;
    const int y = client.top + (client.bottom - client.top - iconHeight + 1) / 2;
    ::DrawIcon(dc, x, y, m_hIcon);
}

HBRUSH CVantrelZEVOvuZizorevDlg::OnCtlColor(HDC dc, HWND control, UINT message)
{
    const auto defaultAnswer = reinterpret_cast<HBRUSH>(
        ::DefWindowProcW(m_hWnd, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    if (!control || ::GetParent(control) != m_hWnd) {
        return defaultAnswer;  // the dialog itself, or a window that is not one of its controls
    }
    const int id = ::GetDlgCtrlID(control);
    const ColourAnswer answer = ColourAnswerFor(id);
    const auto nullBrush = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
    switch (answer.kind) {
    case ColourAnswerKind::Default:
        return defaultAnswer;
    case ColourAnswerKind::SeeThrough:
        ::SetBkMode(dc, TRANSPARENT);
        return nullBrush;
    case ColourAnswerKind::FixedFont:
        if (const HFONT font = m_ctlColourFonts.Get(answer.face, answer.pointTenths)) {
            ::SelectObject(dc, font);
        }
        ::SetTextColor(dc, answer.textColour);
        ::SetBkMode(dc, TRANSPARENT);
        return nullBrush;
    case ColourAnswerKind::EditBox:
        return EditBoxColours(dc, control, id, defaultAnswer);
    case ColourAnswerKind::OverBackground:
        if (const HFONT font = m_ctlColourFonts.Get(answer.face, answer.pointTenths)) {
            ::SelectObject(dc, font);
        }
        return BackgroundBrushFor(dc, control, defaultAnswer);
    }
    return defaultAnswer;
}

HBRUSH CVantrelZEVOvuZizorevDlg::EditBoxColours(HDC dc, HWND edit, int id, HBRUSH defaultAnswer)
{
    const int tenths = EditBoxFontTenths(m_nAppliedDpi, m_nUseDpiScaling, id);
    const HFONT font = m_ctlColourFonts.Get(kShellDlgFace, tenths);
    if (const std::optional<uint32_t> colour = SkinTextColour(SelectedSkin(*this, m_table))) {
        ::SetTextColor(dc, *colour);
    }
    // A click into the box marked it to be emptied once, at its first repaint, so the
    // user types into an empty box; later repaints keep what was typed.
    const Fan fan = id == IDC_EDIT_FAN1 ? Fan::One : Fan::Two;
    if (EditingFlag(*this, fan) && EditClearPendingFlag(*this, fan)) {
        ::SetWindowTextW(edit, L"");
        EditClearPendingFlag(*this, fan) = 0;
    }
    if (font) {
        ::SelectObject(dc, font);
    }
    ::SetBkMode(dc, TRANSPARENT);
    return m_brush ? m_brush.get() : defaultAnswer;
}

HBRUSH CVantrelZEVOvuZizorevDlg::BackgroundBrushFor(HDC dc, HWND control, HBRUSH defaultAnswer)
{
    if (!m_bPaintBitmap || !m_pBitmap) {
        return defaultAnswer;
    }
    // A new brush for each query, from the picture shown now (the fan-highlighted
    // pictures replace it); the one before has done its drawing by then.
    m_backgroundBrush.reset(::CreatePatternBrush(m_pBitmap.get()));
    if (!m_backgroundBrush) {
        return defaultAnswer;
    }
    // The picture's pixel under the control's top-left corner starts the pattern.
    POINT origin{0, 0};
    ::MapWindowPoints(control, m_hWnd, &origin, 1);
    ::SetBrushOrgEx(dc, -origin.x, -origin.y, nullptr);
    if (const std::optional<uint32_t> colour = SkinTextColour(SelectedSkin(*this, m_table))) {
        ::SetTextColor(dc, *colour);
    }
    ::SetBkMode(dc, TRANSPARENT);
    return m_backgroundBrush.get();
}
