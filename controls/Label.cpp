#include "controls/Label.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdlib>

#include "controls/GdiGuards.h"
#include "controls/GradientBands.h"
#include "controls/StaticTextFormat.h"

static_assert(kStaticTypeMask == SS_TYPEMASK && kStaticCenter == SS_CENTER && kStaticRight == SS_RIGHT &&
                  kStaticLeftNoWordWrap == SS_LEFTNOWORDWRAP && kStaticCenterImage == SS_CENTERIMAGE,
              "static style bits");
static_assert(kDrawTextLeft == DT_LEFT && kDrawTextCenter == DT_CENTER && kDrawTextRight == DT_RIGHT &&
                  kDrawTextVCenter == DT_VCENTER && kDrawTextWordBreak == DT_WORDBREAK &&
                  kDrawTextSingleLine == DT_SINGLELINE,
              "DrawText format bits");

namespace {

constexpr UINT_PTR kBlinkTimerId = 1;
constexpr UINT kBlinkMilliseconds = 500;
constexpr COLORREF kDefaultBackColour = RGB(0x7E, 0x7E, 0x7E);
constexpr int kBlinkText = 1;
constexpr int kBlinkBackground = 2;

}  // namespace

CLabel::CLabel()
    : m_hFaceBrush(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE))),
      m_hBackBrush(::CreateSolidBrush(kDefaultBackColour))
{
}

// The guards delete the font, the brushes and the blink timer; the base detaches.
CLabel::~CLabel() = default;

void CLabel::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    auto font = reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    if (!font) {
        // A control created without a font draws in the system's GUI font.
        font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    }
    ::GetObjectW(font, sizeof(m_logFont), &m_logFont);
    RecreateFont();
}

void CLabel::PostNcDestroy()
{
    m_blinkTimer.Forget();
}

void CLabel::RecreateFont()
{
    m_font.reset(::CreateFontIndirectW(&m_logFont));
}

CLabel& CLabel::FontChanged()
{
    RecreateFont();
    RedrawLabel();
    return *this;
}

void CLabel::RedrawLabel()
{
    if (!m_hWnd) {
        return;
    }
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const HWND parent = GetParent();
    if (!parent) {
        return;
    }
    RECT rc{};
    ::GetWindowRect(m_hWnd, &rc);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    ::InvalidateRect(parent, &rc, TRUE);
    ::UpdateWindow(parent);
}

CLabel& CLabel::SetBackground(COLORREF colour, COLORREF gradientEnd, int gradientMode)
{
    m_crBackground = colour;
    m_crGradientEnd = gradientEnd;
    m_nGradientMode = gradientMode;
    m_hBackBrush.reset(gradientMode == kGradientNone ? ::CreateSolidBrush(colour) : nullptr);
    RedrawLabel();
    return *this;
}

CLabel& CLabel::SetForeground(COLORREF colour)
{
    m_crForeground = colour;
    RedrawLabel();
    return *this;
}

CLabel& CLabel::SetCaption(const wchar_t* text)
{
    // WM_SETTEXT redraws the label.
    SetWindowText(text ? text : L"");
    return *this;
}

CLabel& CLabel::SetBold(bool bold)
{
    m_logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    return FontChanged();
}

CLabel& CLabel::SetTypeface(const wchar_t* faceName, BYTE charSet)
{
    m_logFont.lfCharSet = charSet;
    const std::wstring_view face = faceName ? faceName : L"";
    const size_t length = std::min(face.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::copy_n(face.data(), length, m_logFont.lfFaceName);
    m_logFont.lfFaceName[length] = L'\0';
    return FontChanged();
}

CLabel& CLabel::SetUnderlined(bool underlined)
{
    m_logFont.lfUnderline = underlined ? TRUE : FALSE;
    return FontChanged();
}

CLabel& CLabel::SetItalic(bool italic)
{
    m_logFont.lfItalic = italic ? TRUE : FALSE;
    return FontChanged();
}

CLabel& CLabel::SetPointSize(int points)
{
    // A point font's character height on the screen, with the width left to the face.
    CClientDC screen(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSY) : 96;
    m_logFont.lfHeight = -std::abs(::MulDiv(points * 10, dpi, 720));
    m_logFont.lfWidth = 0;
    return FontChanged();
}

CLabel& CLabel::SetSunkenEdge(bool sunken)
{
    ModifyStyleEx(sunken ? 0 : WS_EX_STATICEDGE, sunken ? WS_EX_STATICEDGE : 0, SWP_DRAWFRAME);
    return *this;
}

CLabel& CLabel::SetThinBorder(bool border)
{
    ModifyStyle(border ? 0 : WS_BORDER, border ? WS_BORDER : 0, SWP_DRAWFRAME);
    return *this;
}

CLabel& CLabel::SetSeeThrough(bool seeThrough)
{
    m_bSeeThrough = seeThrough;
    // Painted after the siblings below it either way.
    ModifyStyleEx(0, WS_EX_TRANSPARENT);
    RedrawLabel();
    return *this;
}

void CLabel::StartBlinking(bool blink, int mode)
{
    m_blinkTimer.Kill();
    // Without the timer nothing blinks: a stopped blink leaves the text shown rather
    // than frozen in its hidden phase.
    m_nBlinkMode = 0;
    if (blink && m_blinkTimer.Start(m_hWnd, kBlinkTimerId, kBlinkMilliseconds)) {
        m_bBlinkPhase = false;
        m_nBlinkMode = mode;
    }
    // The first phase hides the text at once, and a stopped blink shows it at once,
    // not at the next tick.
    RedrawLabel();
}

CLabel& CLabel::BlinkText(bool blink)
{
    StartBlinking(blink, kBlinkText);
    return *this;
}

CLabel& CLabel::BlinkBackground(bool blink)
{
    StartBlinking(blink, kBlinkBackground);
    return *this;
}

CLabel& CLabel::SetClickAction(bool clickable, bool notifyParent)
{
    m_bNotifyParent = notifyParent;
    ModifyStyle(clickable ? 0 : SS_NOTIFY, clickable ? SS_NOTIFY : 0);
    return *this;
}

CLabel& CLabel::SetHoverCursor(HCURSOR cursor)
{
    m_hHoverCursor = cursor;
    return *this;
}

CLabel& CLabel::SetEmbossed(bool embossed, bool downRight)
{
    m_bEmbossed = embossed;
    m_bEmbossDownRight = downRight;
    RedrawLabel();
    return *this;
}

CLabel& CLabel::SetAngle(int degrees, bool rotated)
{
    m_logFont.lfEscapement = degrees * 10;
    m_logFont.lfOrientation = degrees * 10;
    m_bRotated = rotated;
    return FontChanged();
}

CLabel& CLabel::SetEmbossColor(COLORREF colour)
{
    m_crEmboss = colour;
    RedrawLabel();
    return *this;
}

bool CLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        result = 0;
        return true;
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam), GetClientRect());
        result = 0;
        return true;
    case WM_SETTEXT:
        result = OnSetText(wParam, lParam);
        return true;
    case WM_ENABLE:
        // Like a text change, the static would paint its own look straight onto the
        // screen; the label's look does not depend on the window being enabled.
        result = 0;
        return true;
    case WM_TIMER:
        OnTimer();
        result = Default(message, wParam, lParam);
        return true;
    case WM_SETCURSOR:
        if (!OnSetCursor()) {
            return false;
        }
        result = TRUE;
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown();
        result = Default(message, wParam, lParam);
        return true;
    case WM_SYSCOLORCHANGE:
        OnSysColorChange();
        result = 0;
        return true;
    default:
        return false;
    }
}

void CLabel::OnPaint()
{
    CPaintDC dc(m_hWnd);
    Paint(dc.get(), GetClientRect());
}

void CLabel::Paint(HDC dc, const RECT& client)
{
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (!dc || width <= 0 || height <= 0) {
        return;
    }
    const std::wstring text = GetWindowText();
    if (m_bSeeThrough) {
        DrawContent(dc, client, text);
        return;
    }
    // Composed off-screen and copied once, so the background never flickers through
    // the text.
    UniqueHDC memory(::CreateCompatibleDC(dc));
    UniqueHBitmap bitmap(::CreateCompatibleBitmap(dc, width, height));
    if (!memory || !bitmap) {
        DrawContent(dc, client, text);
        return;
    }
    CSelectObject select(memory.get(), bitmap.get());
    const RECT local{0, 0, width, height};
    DrawContent(memory.get(), local, text);
    ::BitBlt(dc, client.left, client.top, width, height, memory.get(), 0, 0, SRCCOPY);
}

void CLabel::DrawContent(HDC dc, const RECT& client, const std::wstring& text) const
{
    // Modes, colours, alignment and origin come back when the drawing ends.
    CSaveDC saved(dc);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, m_crForeground);
    CSelectObject font(dc, m_font.get());

    if (!m_bSeeThrough) {
        if (m_nGradientMode != kGradientNone) {
            FillGradient(dc, client);
        } else {
            ::FillRect(dc, &client, m_hBackBrush ? m_hBackBrush.get() : m_hFaceBrush.get());
        }
    }

    if (m_nBlinkMode == kBlinkText && !m_bBlinkPhase) {
        // The hidden phase: no text at all, so nothing of it shows on a gradient or
        // through a see-through label either.
        return;
    }

    const auto style = static_cast<uint32_t>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    const UINT format = StaticTextFormat(style, text);
    if (m_bRotated) {
        ::SetTextAlign(dc, TA_BASELINE);
        // Relative to the DC's origin, which a parent printing its children moves.
        ::OffsetViewportOrgEx(dc, client.left + (client.right - client.left) / 2,
                              client.top + (client.bottom - client.top) / 2, nullptr);
        ::TextOutW(dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
        return;
    }
    RECT rc = client;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
    if (m_bEmbossed) {
        ::SetTextColor(dc, m_crEmboss);
        const int offset = m_bEmbossDownRight ? 1 : -1;
        rc = client;
        ::OffsetRect(&rc, offset, offset);
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
    }
}

void CLabel::FillGradient(HDC dc, const RECT& rect) const
{
    for (const GradientBand& band : ComputeGradientBands(rect.left, rect.top, rect.right, rect.bottom,
                                                         m_crBackground, m_crGradientEnd, m_nGradientMode)) {
        const RECT area{band.left, band.top, band.right, band.bottom};
        UniqueHBrush brush(::CreateSolidBrush(band.colour));
        ::FillRect(dc, &area, brush.get());
    }
}

LRESULT CLabel::OnSetText(WPARAM wParam, LPARAM lParam)
{
    // The static control draws its own look (a face-coloured box) the moment its text
    // changes, straight onto the screen instead of through WM_PAINT; with drawing
    // switched off it only stores the text, and the label draws itself instead.
    const bool visible = (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!visible) {
        return Default(WM_SETTEXT, wParam, lParam);
    }
    ::SendMessageW(m_hWnd, WM_SETREDRAW, FALSE, 0);
    const LRESULT result = Default(WM_SETTEXT, wParam, lParam);
    ::SendMessageW(m_hWnd, WM_SETREDRAW, TRUE, 0);
    RedrawLabel();
    return result;
}

void CLabel::OnTimer()
{
    m_bBlinkPhase = !m_bBlinkPhase;
    RedrawLabel();
}

bool CLabel::OnSetCursor()
{
    if (!m_hHoverCursor) {
        return false;
    }
    ::SetCursor(m_hHoverCursor);
    return true;
}

void CLabel::OnLButtonDown()
{
    if (m_bNotifyParent) {
        const int id = GetDlgCtrlID();
        NMHDR header{};
        header.hwndFrom = m_hWnd;
        header.idFrom = static_cast<UINT_PTR>(id);
        header.code = NM_LABEL_CLICKED;
        ::SendMessageW(GetParent(), WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&header));
        return;
    }
    const std::wstring text = GetWindowText();
    if (!text.empty()) {
        // An empty text would have the shell open the current folder.
        ::ShellExecuteW(nullptr, L"open", text.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
}

void CLabel::OnSysColorChange()
{
    m_hFaceBrush.reset(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)));
    RedrawLabel();
}
