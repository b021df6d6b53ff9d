#pragma once
// The hidden window of a notification-area icon: it receives the icon's mouse
// callbacks and the shell's "TaskbarCreated" announcement and hands both to the
// CSysTrayIcon that contains it. It is never shown.

#include <windows.h>

#include "controls/Wnd.h"

class CSysTrayIcon;

// The callback message every icon record names.
constexpr UINT UM_TRAY_CALLBACK = WM_USER + 1;

class CSysTrayWnd : public CWnd {
public:
    // Creates the window for `owner` and lets the shell's "TaskbarCreated" broadcast
    // through the message filter (an elevated program never sees it otherwise).
    // False when the window could not be created.
    bool Create(CSysTrayIcon* owner);

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    LRESULT OnTrayCallback(WPARAM wParam, LPARAM lParam);
    LRESULT OnTaskbarCreated();

    CSysTrayIcon* m_pOwnerIcon = nullptr;
    // The registered "TaskbarCreated" message; 0 until the window is created.
    UINT m_nTaskbarCreated = 0;
};
