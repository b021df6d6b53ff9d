#include "controls/SysTrayWnd.h"

#include "controls/SysTrayIcon.h"

namespace {

// Lets `message` reach `hwnd` from processes of lower integrity (the shell runs
// unelevated, this program elevated). Looked up at run time so that the program
// still starts where the function is missing: ChangeWindowMessageFilterEx (Windows 7)
// opens this window only; ChangeWindowMessageFilter (Vista) the whole process;
// older systems have no filter to pass.
bool AllowThroughMessageFilter(HWND hwnd, UINT message)
{
    using ChangeFilterForWindow = BOOL(WINAPI*)(HWND, UINT, DWORD, CHANGEFILTERSTRUCT*);
    using ChangeFilterForProcess = BOOL(WINAPI*)(UINT, DWORD);
    const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) {
        return false;
    }
    if (const FARPROC entry = ::GetProcAddress(user32, "ChangeWindowMessageFilterEx")) {
        const auto change = reinterpret_cast<ChangeFilterForWindow>(reinterpret_cast<void (*)()>(entry));
        return change(hwnd, message, MSGFLT_ALLOW, nullptr) != FALSE;
    }
    if (const FARPROC entry = ::GetProcAddress(user32, "ChangeWindowMessageFilter")) {
        const auto change = reinterpret_cast<ChangeFilterForProcess>(reinterpret_cast<void (*)()>(entry));
        return change(message, MSGFLT_ADD) != FALSE;
    }
    return true;
}

}  // namespace

bool CSysTrayWnd::Create(CSysTrayIcon* owner)
{
    // A top-level window (no parent, not message-only), so that the shell's
    // broadcast to top-level windows reaches it.
    if (!CreateEx(0, L"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                  nullptr)) {
        return false;
    }
    m_pOwnerIcon = owner;
    m_nTaskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");
    if (m_nTaskbarCreated) {
        // Without this an elevated program never sees the announcement. A failure
        // is not fatal: the icon works until the shell restarts.
        AllowThroughMessageFilter(m_hWnd, m_nTaskbarCreated);
    }
    return true;
}

bool CSysTrayWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // A registered message has no constant to switch on.
    if (m_nTaskbarCreated && message == m_nTaskbarCreated) {
        result = OnTaskbarCreated();
        return true;
    }
    switch (message) {
    case UM_TRAY_CALLBACK:
        result = OnTrayCallback(wParam, lParam);
        return true;
    default:
        return false;
    }
}

LRESULT CSysTrayWnd::OnTrayCallback(WPARAM wParam, LPARAM lParam)
{
    if (!m_pOwnerIcon) {
        return 0;
    }
    using Callback = void (CSysTrayIcon::*)(UINT, int, int);
    struct Route {
        UINT mouseMessage;
        Callback callback;
    };
    static constexpr Route kRoutes[] = {
        {WM_LBUTTONDOWN, &CSysTrayIcon::OnTrayLButtonDown},
        {WM_RBUTTONDOWN, &CSysTrayIcon::OnTrayRButtonDown},
        {WM_MBUTTONDOWN, &CSysTrayIcon::OnTrayMButtonDown},
        {WM_LBUTTONUP, &CSysTrayIcon::OnTrayLButtonUp},
        {WM_RBUTTONUP, &CSysTrayIcon::OnTrayRButtonUp},
        {WM_MBUTTONUP, &CSysTrayIcon::OnTrayMButtonUp},
        {WM_LBUTTONDBLCLK, &CSysTrayIcon::OnTrayLButtonDblClk},
        {WM_RBUTTONDBLCLK, &CSysTrayIcon::OnTrayRButtonDblClk},
        {WM_MBUTTONDBLCLK, &CSysTrayIcon::OnTrayMButtonDblClk},
        {WM_MOUSEMOVE, &CSysTrayIcon::OnTrayMouseMove},
    };
    // The icon's callback carries the icon id in wParam and the mouse message in
    // lParam; the position is where the cursor is now.
    const auto mouseMessage = static_cast<UINT>(lParam);
    for (const Route& route : kRoutes) {
        if (route.mouseMessage == mouseMessage) {
            POINT cursor{};
            ::GetCursorPos(&cursor);
            (m_pOwnerIcon->*route.callback)(static_cast<UINT>(wParam), cursor.x, cursor.y);
            break;
        }
    }
    return 0;
}

LRESULT CSysTrayWnd::OnTaskbarCreated()
{
    if (m_pOwnerIcon) {
        m_pOwnerIcon->OnTaskbarCreated();
    }
    return 0;
}
