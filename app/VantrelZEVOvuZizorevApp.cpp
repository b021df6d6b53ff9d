#include "app/VantrelZEVOvuZizorevApp.h"

#include <commctrl.h>

#include "app/VantrelZEVOvuZizorevDlg.h"
#include "gpu/win32/LibrarySearch.h"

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
    // Before anything can load a library by name. Where this system cannot restrict the
    // search, the driver libraries still come only from the system folder.
    RestrictLibrarySearchToSystemFolder();
    CVantrelZEVOvuZizorevApp app;
    app.InitInstance();
    return 0;
}
