#pragma once
// A static text control that draws its own text, in its own font and colour. By
// default it paints no background, so whatever its parent painted shows through
// (see-through); otherwise it composes a solid or banded gradient background and
// the text off-screen and copies it once. It can blink, draw embossed or rotated
// text, show a sunken edge or a border, and act on a click.

#include <windows.h>

#include <string>

#include "controls/UniqueHandle.h"
#include "controls/WindowTimer.h"
#include "controls/Wnd.h"

// WM_NOTIFY code a clickable label sends its parent.
constexpr UINT NM_LABEL_CLICKED = 0x8200;

class CLabel : public CWnd {
public:
    CLabel();
    ~CLabel() override;

    // Every setter returns the label, so calls chain. Those that change what is
    // drawn redraw the label and the parent behind it.
    // Mode kGradientNone (0) fills with `colour`; kGradientLeftToRight (1) and
    // kGradientTopToBottom (2) run a gradient from `colour` to `gradientEnd`.
    virtual CLabel& SetBackground(COLORREF colour, COLORREF gradientEnd, int gradientMode);
    virtual CLabel& SetForeground(COLORREF colour);
    virtual CLabel& SetCaption(const wchar_t* text);
    virtual CLabel& SetBold(bool bold);
    // Face names longer than 31 characters are cut to 31.
    virtual CLabel& SetTypeface(const wchar_t* faceName, BYTE charSet);
    virtual CLabel& SetUnderlined(bool underlined);
    virtual CLabel& SetItalic(bool italic);
    // The height of a font of that many points on the screen.
    virtual CLabel& SetPointSize(int points);
    virtual CLabel& SetSunkenEdge(bool sunken);
    virtual CLabel& SetThinBorder(bool border);
    // True: no background, text straight onto the screen. False: background and
    // text composed off-screen.
    virtual CLabel& SetSeeThrough(bool seeThrough);
    // Text hidden and shown in turn every 500 ms.
    virtual CLabel& BlinkText(bool blink);
    // Runs the blink timer; nothing on the screen blinks.
    virtual CLabel& BlinkBackground(bool blink);
    // Clickable labels get SS_NOTIFY; a click then notifies the parent
    // (NM_LABEL_CLICKED) or, without `notifyParent`, asks the shell to open the text.
    virtual CLabel& SetClickAction(bool clickable, bool notifyParent);
    // Cursor shown over the label; it stays the caller's (shared cursors are not
    // destroyed). Null for the default cursor.
    virtual CLabel& SetHoverCursor(HCURSOR cursor);
    // A second copy of the text one pixel away: down-right (+1, +1) or up-left (-1, -1).
    virtual CLabel& SetEmbossed(bool embossed, bool downRight);
    // Text drawn around the label's middle at `degrees` (counter-clockwise) when
    // `rotated`; the font's escapement follows `degrees` either way.
    virtual CLabel& SetAngle(int degrees, bool rotated);
    virtual CLabel& SetEmbossColor(COLORREF colour);

    // Repaints the label at once, then the parent's area behind it, so a
    // see-through label never shows its old text.
    void RedrawLabel();

    // Draws the label into `dc` over `client` (the label's client rectangle in the
    // DC's coordinates): WM_PAINT and WM_PRINTCLIENT both come here.
    void Paint(HDC dc, const RECT& client);

    const LOGFONTW& GetLogFont() const noexcept { return m_logFont; }
    HFONT GetFont() const noexcept { return m_font.get(); }

protected:
    // Takes the font of the control it replaces.
    void PreSubclassWindow() override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void PostNcDestroy() override;

private:
    void OnPaint();
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    void OnTimer();
    bool OnSetCursor();
    void OnLButtonDown();
    void OnSysColorChange();

    // Background (when not see-through) and text; leaves the DC as it found it.
    void DrawContent(HDC dc, const RECT& client, const std::wstring& text) const;
    void FillGradient(HDC dc, const RECT& rect) const;
    void RecreateFont();
    // A font setter's end: new font from the description, redraw.
    CLabel& FontChanged();
    void StartBlinking(bool blink, int mode);

    COLORREF m_crForeground = RGB(255, 255, 255);
    COLORREF m_crEmboss = RGB(255, 255, 255);
    UniqueHBrush m_hFaceBrush;
    UniqueHBrush m_hBackBrush;
    LOGFONTW m_logFont{};
    UniqueHFont m_font;
    bool m_bBlinkPhase = false;  // false: the phase in which blinking text is hidden
    CWindowTimer m_blinkTimer;
    bool m_bSeeThrough = true;
    bool m_bEmbossed = false;
    bool m_bNotifyParent = false;
    bool m_bRotated = false;
    int m_nBlinkMode = 0;  // 0 none, 1 text, 2 background (requested, not drawn)
    HCURSOR m_hHoverCursor = nullptr;
    bool m_bEmbossDownRight = false;
    int m_nGradientMode = 0;
    COLORREF m_crGradientEnd = 0;
    COLORREF m_crBackground = 0;
};
