#include "app/VantrelZEVOvuZizorevApp.h"

#include <commctrl.h>

#include "app/VantrelZEVOvuZizorevDlg.h"

BOOL CVantrelZEVOvuZizorevApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = 0xFF;  // list-view, tree-view, bar, tab, up-down, progress, hot-key, animate
    ::InitCommonControlsEx(&controls);

    CVantrelZEVOvuZizorevDlg dialog;
    dialog.DoModal();
    return FALSE;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    CVantrelZEVOvuZizorevApp app;
    app.InitInstance();
    return 0;
}
