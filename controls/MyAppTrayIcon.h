#pragma once
// The program's notification-area icon: a right-button press opens the menu with
// "Show" and "Close", a left double-click asks the main window to show itself. Both
// reach the main window as WM_COMMAND.

#include <windows.h>

#include "controls/SysTrayIcon.h"

class CMyAppTrayIcon : public CSysTrayIcon {
public:
    // `mainWindow` receives the menu's commands and the double-click's command and
    // owns the menu; it must outlive this object.
    explicit CMyAppTrayIcon(HWND mainWindow, TrayNotifier notifier = ::Shell_NotifyIconW);
    ~CMyAppTrayIcon() override;

    void OnTrayRButtonDown(UINT id, int x, int y) override;
    void OnTrayLButtonDblClk(UINT id, int x, int y) override;

    // Whether a left double-click sends the show command (the window set-up turns it on).
    BOOL m_bShowOnDoubleClick = FALSE;

private:
    HWND m_hMainWnd;
};
