#include "controls/MyAppTrayIcon.h"

#include "controls/UniqueHandle.h"
#include "resources/resource.h"

#include <utility>

CMyAppTrayIcon::CMyAppTrayIcon(HWND mainWindow, TrayNotifier notifier)
    : CSysTrayIcon(std::move(notifier)), m_hMainWnd(mainWindow)
{
}

CMyAppTrayIcon::~CMyAppTrayIcon() = default;

void CMyAppTrayIcon::OnTrayRButtonDown(UINT, int x, int y)
{
    const UniqueHMenu menu(::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    const HMENU popup = menu ? ::GetSubMenu(menu.get(), 0) : nullptr;
    if (!popup) {
        return;
    }
    // The menu closes on a click outside it only while its owner is the foreground
    // window; the posted message makes the next opening of the menu work as well.
    ::SetForegroundWindow(m_hMainWnd);
    ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, x, y, 0, m_hMainWnd, nullptr);
    ::PostMessageW(m_hMainWnd, WM_NULL, 0, 0);
}

void CMyAppTrayIcon::OnTrayLButtonDblClk(UINT, int, int)
{
    if (m_bShowOnDoubleClick) {
        ::SendMessageW(m_hMainWnd, WM_COMMAND, MAKEWPARAM(ID_TRAY_SHOW_ICON, 0), 0);
    }
}
