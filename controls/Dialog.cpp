#include "controls/Dialog.h"

#include <algorithm>

namespace {

// Messages whose return value goes back directly from the dialog procedure instead
// of through DWLP_MSGRESULT.
bool ReturnsValueDirectly(UINT message)
{
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

}  // namespace

CDialog::~CDialog()
{
    if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
}

INT_PTR CDialog::DoModal(HWND owner)
{
    m_ending = false;
    m_modalResult = -1;

    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    if (disableOwner) {
        ::EnableWindow(owner, FALSE);
    }

    const HWND hwnd = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), owner,
                                           DialogProc, reinterpret_cast<LPARAM>(this));
    if (hwnd) {
        RunModalLoop();
    }

    if (disableOwner) {
        ::EnableWindow(owner, TRUE);
    }
    if (m_hWnd) {
        ::DestroyWindow(m_hWnd);
    }
    return hwnd ? m_modalResult : -1;
}

bool CDialog::Create(HWND owner)
{
    m_ending = false;
    m_modalResult = -1;
    return ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), owner, DialogProc,
                                reinterpret_cast<LPARAM>(this)) != nullptr;
}

void CDialog::RunModalLoop()
{
    MSG msg;
    while (!m_ending) {
        if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Someone asked the thread to quit: end the dialog and leave the
                // request for whoever runs the outer loop.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            DispatchModalMessage(msg);
            continue;
        }
        // Nothing queued: sleep until a message or one of the handles arrives.
        HANDLE handles[MAXIMUM_WAIT_OBJECTS - 1];
        const DWORD capacity = sizeof(handles) / sizeof(handles[0]);
        const DWORD count = std::min(GetWaitableHandles(handles, capacity), capacity);
        const DWORD woke = ::MsgWaitForMultipleObjectsEx(count, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke - WAIT_OBJECT_0 < count) {
            OnWaitableSignalled(handles[woke - WAIT_OBJECT_0]);
        } else if (woke == WAIT_FAILED) {
            // A handle that is no longer valid: go on with the messages alone until
            // the next pass asks again.
            ::WaitMessage();
        }
    }
}

void CDialog::DispatchModalMessage(MSG& msg)
{
    if (PreTranslateMessage(&msg)) {
        return;
    }
    if (m_hWnd && ::IsDialogMessageW(m_hWnd, &msg)) {
        return;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

void CDialog::EndDialog(INT_PTR result) noexcept
{
    m_modalResult = result;
    m_ending = true;
    // Wake the loop in case the call came from outside a dispatched message.
    if (m_hWnd) {
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
    }
}

bool CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_INITDIALOG:
        result = OnInitDialog();
        return true;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 0) {
            if (LOWORD(wParam) == IDOK) {
                OnOK();
                return true;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                OnCancel();
                return true;
            }
        }
        return false;
    case WM_DESTROY:
        OnDestroy();
        return true;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        CWnd* control = (wParam != 0 && item) ? CWnd::FromHandle(item->hwndItem) : nullptr;
        if (!control) {
            return false;
        }
        control->DrawItem(*item);
        result = TRUE;
        return true;
    }
    default:
        return false;
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        self->m_hWnd = hwnd;
    } else {
        self = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!self) {
        return FALSE;
    }

    LRESULT result = 0;
    const bool handled = self->HandleMessage(message, wParam, lParam, result);

    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->m_hWnd = nullptr;
        // A window destroyed without EndDialog must still end the modal loop, which
        // would otherwise wait for messages that no window will ever receive.
        self->m_ending = true;
        return FALSE;
    }
    if (!handled) {
        return FALSE;
    }
    if (ReturnsValueDirectly(message)) {
        return static_cast<INT_PTR>(result);
    }
    ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}
