// Running the box: the modeless dialog with its own message loop, and its dialog
// procedure (count-down, disabled period, colours, the check box's answer).

#include "msgbox/CXDialogTemplate.h"

#include "msgbox/Captions.h"

#include <commctrl.h>

#include <cstring>

namespace {

constexpr UINT_PTR kTimeoutTimer = 1;
constexpr UINT_PTR kDisabledTimer = 2;
constexpr UINT kTimerPeriodMs = 1000;
constexpr UINT_PTR kIconSubclassId = 1;
// Covers the standard command ids and the custom ids, which start at kBoxFirstCustomButtonId (23)
// and run up to 26.
constexpr int kFirstButtonId = 1;
constexpr int kLastButtonId = 26;

bool IsButtonClass(HWND control)
{
    wchar_t name[16] = {};
    // A class name longer than the buffer is cut short and then cannot equal "Button".
    GetClassNameW(control, name, 16);
    return lstrcmpiW(name, L"Button") == 0;
}

}  // namespace

// Builds the template, copies it into movable global memory and creates the dialog modelessly. It
// then pumps messages itself until a button, the time-out or the window's destruction sets
// m_ended, and returns m_answer.
int CXDialogTemplate::Run(HINSTANCE instance)
{
    const std::vector<uint8_t> bytes = TemplateBytes();
    const UniqueHGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size()));
    if (!block) {
        // IDCANCEL is 2, the answer ShowMessageBox promises when the dialog memory cannot be had.
        return IDCANCEL;
    }
    if (void* p = GlobalLock(block.get())) {
        std::memcpy(p, bytes.data(), bytes.size());
        m_hwnd = CreateDialogIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(p), m_owner, DialogProc,
                                            reinterpret_cast<LPARAM>(this));
        GlobalUnlock(block.get());
    }
    if (!m_hwnd) {
        // m_answer is still -1 here, the answer for a dialog that could not be created.
        return m_answer;
    }
    // An owner that was already disabled (by a box or dialog further out) is left
    // disabled afterwards: enabling it here would let input reach it under that one.
    const bool ownerDisabled = m_owner && IsWindow(m_owner) && !EnableWindow(m_owner, FALSE);

    MSG msg;
    while (!m_ended) {
        // A null window handle takes messages for every window of the thread, so the owner's other
        // windows keep being served while the box waits.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message sent from another thread may have ended the box while it was peeking.
            if (!m_ended) {
                WaitMessage();
            }
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The caller's loop must still see it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Ctrl+C is taken before IsDialogMessageW, so the focused control never sees that
        // keystroke.
        if (msg.message == WM_KEYDOWN && (GetKeyState(VK_CONTROL) & 0x8000) && msg.wParam == 'C') {
            CopyBoxToClipboard(m_hwnd);
            continue;
        }
        // Gives Tab, Enter, Escape and mnemonics their dialog meaning; Escape arrives as
        // WM_COMMAND with IDCANCEL.
        if (!IsDialogMessageW(m_hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    // The owner first, so that activation returns to it when the box goes.
    if (ownerDisabled && IsWindow(m_owner)) {
        EnableWindow(m_owner, TRUE);
    }
    // m_hwnd is already null when WM_NCDESTROY has run, for instance after the owner destroyed the
    // box.
    if (m_hwnd) {
        DestroyWindow(m_hwnd);
    }
    return m_answer;
}

// Messages before WM_INITDIALOG find no pointer in DWLP_USER and get FALSE. From WM_INITDIALOG on,
// the object passed through CreateDialogIndirectParamW is stored and each message goes to
// HandleMessage.
INT_PTR CALLBACK CXDialogTemplate::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CXDialogTemplate*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        // Set here as well because CreateDialogIndirectParamW has not yet returned, and
        // OnInitDialog needs m_hwnd.
        self->m_hwnd = hwnd;
    }
    auto* self = reinterpret_cast<CXDialogTemplate*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return self ? self->HandleMessage(msg, wParam, lParam) : FALSE;
}

// Paints m_icon at the control's top-left corner. With zero width and height and without
// DI_DEFAULTSIZE, the icon's own size is used.
LRESULT CALLBACK CXDialogTemplate::IconProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR refData)
{
    auto* self = reinterpret_cast<CXDialogTemplate*>(refData);
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(hwnd, &ps)) {
            DrawIconEx(dc, 0, 0, self->m_icon.get(), 0, 0, 0, nullptr, DI_NORMAL);
            EndPaint(hwnd, &ps);
        }
        // Returning without DefSubclassProc skips the static control's own painting.
        return 0;
    }
    if (msg == WM_NCDESTROY) {
        // The subclass is removed at WM_NCDESTROY, and the message still goes on to
        // DefSubclassProc.
        RemoveWindowSubclass(hwnd, IconProc, kIconSubclassId);
    }
    return DefSubclassProc(hwnd, msg, wParam, lParam);
}

INT_PTR CXDialogTemplate::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    // Any click in the box or on its frame stops the count-down, and FALSE lets the click be
    // processed as usual.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        StopCountdown();
        return FALSE;
    case WM_COMMAND:
        OnCommand(wParam);
        return TRUE;
    case WM_TIMER:
        OnTimer(wParam);
        return TRUE;
    case WM_ERASEBKGND:
        if (OnEraseBackground(reinterpret_cast<HDC>(wParam))) {
            // A dialog procedure reports a message result through DWLP_MSGRESULT; TRUE there tells
            // the system the background has been erased.
            SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_CTLCOLORSTATIC:
        // For WM_CTLCOLORSTATIC the returned brush is itself the result, not DWLP_MSGRESULT.
        return OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DESTROY:
        // Also when the owner is destroyed and takes the box with it: no button
        // will come any more, so the loop ends with the answer it has.
        m_ended = true;
        return FALSE;
    case WM_NCDESTROY:
        // Cleared so that StopCountdown and Run no longer touch the destroyed window.
        m_hwnd = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

// Runs inside CreateDialogIndirectParamW. It sets the measured font on the controls, starts the
// disabled period, picks the default button, places the box and starts the timers.
BOOL CXDialogTemplate::OnInitDialog()
{
    if (m_font) {
        const WPARAM font = reinterpret_cast<WPARAM>(m_font.get());
        SendDlgItemMessageW(m_hwnd, kBoxMessageId, WM_SETFONT, font, FALSE);
        // Ids in this range that have no control find no window, and the message goes nowhere.
        for (int id = kFirstButtonId; id <= kLastButtonId; ++id) {
            SendDlgItemMessageW(m_hwnd, id, WM_SETFONT, font, FALSE);
        }
        SendDlgItemMessageW(m_hwnd, kBoxCheckBoxId, WM_SETFONT, font, FALSE);
        SendDlgItemMessageW(m_hwnd, kBoxReportButtonId, WM_SETFONT, font, FALSE);
    }
    CheckDlgButton(m_hwnd, kBoxCheckBoxId, BST_UNCHECKED);

    if (m_params.disabledSeconds > 0) {
        // During the disabled period the buttons and Close are disabled; the disabled timer
        // enables them again.
        SetButtonsEnabled(false);
        SetCloseEnabled(false);
    }
    // m_buttons must not be empty: its first entry is the default button and the one the time-out
    // presses.
    const int defaultId = m_buttons.front().id;
    SendMessageW(m_hwnd, DM_SETDEFID, defaultId, 0);
    SetFocus(GetDlgItem(m_hwnd, defaultId));
    // Without OK or Cancel, Escape and Close have no answer to give (see OnCommand), so Close
    // stays grayed.
    if (!m_hasCancel && !m_hasOk) {
        SetCloseEnabled(false);
    }
    if (HWND icon = GetDlgItem(m_hwnd, kBoxIconId)) {
        SetWindowSubclass(icon, IconProc, kIconSubclassId, reinterpret_cast<DWORD_PTR>(this));
    }

    RECT box{};
    GetWindowRect(m_hwnd, &box);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    int x = m_params.x;
    int y = m_params.y;
    // Example: an owner at (100,100)-(900,700) and a 300 by 150 box give x = 500 - 150 = 350 and y
    // = 400 - 75 = 325.
    if (x == 0 && y == 0) {
        RECT around{};
        // Without an owner, or when its rectangle cannot be read, the work area is centred on
        // instead.
        if (!(m_owner && GetWindowRect(m_owner, &around))) {
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &around, 0);
        }
        x = (around.left + around.right) / 2 - width / 2;
        y = (around.top + around.bottom) / 2 - height / 2;
    }
    SetWindowPos(m_hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    // The first tick shows the full count. A 5-second time-out shows 5 down to 1 and presses the
    // default button on the sixth tick.
    if (m_params.timeoutSeconds > 0) {
        m_countdown = m_params.timeoutSeconds;
        SetTimer(m_hwnd, kTimeoutTimer, kTimerPeriodMs, nullptr);
    }
    if (m_params.disabledSeconds > 0) {
        m_disabledCountdown = m_params.disabledSeconds;
        SetTimer(m_hwnd, kDisabledTimer, kTimerPeriodMs, nullptr);
    }
    SetForegroundWindow(m_hwnd);
    return FALSE;  // focus was set here
}

// Stops only the time-out timer, not the disabled period, and restores the default button's own
// caption if the count was showing. It does nothing once the window is gone.
void CXDialogTemplate::StopCountdown()
{
    if (!m_hwnd) {
        return;
    }
    KillTimer(m_hwnd, kTimeoutTimer);
    if (m_countdownShown) {
        SetDlgItemTextW(m_hwnd, m_buttons.front().id, m_savedButtonCaption.c_str());
        m_countdownShown = false;
    }
}

// Only records the answer; Run's loop sees m_ended, leaves, and destroys the window.
void CXDialogTemplate::End(int answer)
{
    m_answer = answer;
    m_ended = true;
}

void CXDialogTemplate::OnCommand(WPARAM wParam)
{
    StopCountdown();
    const int id = LOWORD(wParam);
    // The time-out sends the default id with the top bit set in wParam. LOWORD drops that bit from
    // the id, and it is kept here for the answer.
    const UINT32 timedOut = static_cast<UINT32>(wParam) & kBoxAnswerTimedOut;
    if (id == IDCANCEL) {
        // Escape or Close: the check box is neither read nor stored.
        if (m_hasCancel) {
            End(IDCANCEL);
        } else if (m_hasOk) {
            End(IDOK);
        }
        return;
    }
    // Ticking the check box only changes its state; it is read when a button is pressed.
    if (id == kBoxCheckBoxId) {
        return;
    }
    // Report calls back with the message and leaves the box open.
    if (id == kBoxReportButtonId) {
        if (m_params.reportFunction) {
            m_params.reportFunction(m_message.c_str(), m_params.reportUserData);
        }
        return;
    }
    // Example: Yes (IDYES, 6) pressed with the box ticked gives 6 | 0x04000000 = 0x04000006. The
    // same value is returned and stored.
    UINT32 answer = static_cast<UINT32>(id) | timedOut;
    const bool ticked = IsDlgButtonChecked(m_hwnd, kBoxCheckBoxId) == BST_CHECKED;
    if (ticked) {
        answer |= kBoxAnswerDontShowAgain;
        // Stored only for a non-empty module name; the returned answer carries the bit either way.
        if (m_params.moduleName && *m_params.moduleName) {
            WriteStoredAnswer(m_params.moduleName, m_params.lineNumber, answer);
        }
    }
    End(static_cast<int>(answer));
}

void CXDialogTemplate::OnTimer(UINT_PTR id)
{
    if (id == kTimeoutTimer) {
        const int defaultId = m_buttons.front().id;
        if (m_countdown > 0) {
            // Read only on the first tick, so later ticks build on the button's own text rather
            // than on an earlier "… = 5".
            if (!m_countdownShown && m_savedButtonCaption.empty()) {
                wchar_t caption[kBoxCaptionMaxChars + 1] = {};
                GetDlgItemTextW(m_hwnd, defaultId, caption, static_cast<int>(kBoxCaptionMaxChars + 1));
                m_savedButtonCaption = caption;
            }
            wchar_t text[kBoxCaptionMaxChars + 32];
            // Shows, for example, "&Yes = 5".
            wsprintfW(text, L"%s = %d", m_savedButtonCaption.c_str(), m_countdown);
            SetDlgItemTextW(m_hwnd, defaultId, text);
            m_countdownShown = true;
            --m_countdown;
        } else {
            KillTimer(m_hwnd, kTimeoutTimer);
            // Pressing goes through OnCommand with kBoxAnswerTimedOut in wParam, so the answer
            // carries the time-out bit and a ticked check box still counts.
            SendMessageW(m_hwnd, WM_COMMAND, static_cast<WPARAM>(defaultId) | kBoxAnswerTimedOut,
                         reinterpret_cast<LPARAM>(GetDlgItem(m_hwnd, defaultId)));
        }
    } else if (id == kDisabledTimer) {
        if (m_disabledCountdown > 0) {
            // The title counts down as "caption 3", "caption 2" and so on; the buttons return one
            // tick after it shows 1.
            const std::wstring title = m_caption + L" " + std::to_wstring(m_disabledCountdown);
            SetWindowTextW(m_hwnd, title.c_str());
            --m_disabledCountdown;
        } else {
            KillTimer(m_hwnd, kDisabledTimer);
            SetButtonsEnabled(true);
            // Close comes back only when Escape has an answer, as decided in OnInitDialog.
            if (m_hasCancel || m_hasOk) {
                SetCloseEnabled(true);
            }
            SetWindowTextW(m_hwnd, m_caption.c_str());
            // Repaints the box and every child so the enabled buttons are drawn at once.
            RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    }
}

void CXDialogTemplate::SetButtonsEnabled(bool enabled)
{
    // Only Button-class controls in this id range change; the check box (5555) and the report
    // button (301) lie outside it and stay enabled.
    for (int id = kFirstButtonId; id <= kLastButtonId; ++id) {
        HWND control = GetDlgItem(m_hwnd, id);
        if (control && IsButtonClass(control)) {
            EnableWindow(control, enabled ? TRUE : FALSE);
        }
    }
}

void CXDialogTemplate::SetCloseEnabled(bool enabled)
{
    if (HMENU menu = GetSystemMenu(m_hwnd, FALSE)) {
        // Graying SC_CLOSE also disables the close button in the title bar.
        EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

// Acts only when a custom brush exists. It fills the client area with the button-face colour, then
// paints the band from the top down to the message control's bottom edge with m_brush. Without the
// brush, FALSE leaves erasing to the default handling.
BOOL CXDialogTemplate::OnEraseBackground(HDC dc)
{
    if (!m_brush) {
        return FALSE;
    }
    RECT client{};
    GetClientRect(m_hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    // The message area: everything above the bottom of the message control.
    RECT message{};
    if (HWND control = GetDlgItem(m_hwnd, kBoxMessageId)) {
        GetWindowRect(control, &message);
        // Turns the screen rectangle into client coordinates of the box; its two corners are
        // mapped as two POINTs.
        MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&message), 2);
        RECT area{client.left, client.top, client.right, message.bottom};
        FillRect(dc, &area, m_brush.get());
    }
    return TRUE;
}

INT_PTR CXDialogTemplate::OnCtlColorStatic(HDC dc, HWND control)
{
    if (!m_brush) {
        return FALSE;
    }
    // A colour left at CLR_INVALID falls back to the system window colour.
    const COLORREF background =
        m_params.backgroundColour == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : m_params.backgroundColour;
    const COLORREF text = m_params.textColour == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : m_params.textColour;
    SetBkColor(dc, background);
    SetTextColor(dc, text);
    // Colours are set on every static control's DC, but only the message control is given m_brush
    // for its background; for the others, FALSE leaves the message to the default handling.
    if (GetDlgCtrlID(control) == kBoxMessageId) {
        return reinterpret_cast<INT_PTR>(m_brush.get());
    }
    return FALSE;
}
