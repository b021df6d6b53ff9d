// The program's tray icon beside a visible main window, for the real-input test
// driver. Prints what the driver needs: the icon's window and id, the menu items'
// screen rectangles while the menu is open, every command the main window receives.
//   tray_demo                      runs until the tray menu's "Close"
//   tray_demo --delete HWND ID     takes that icon out of the notification area, as a
//                                  restarting shell loses it
//   tray_demo --broadcast          announces a new taskbar to every top-level window

#include <windows.h>
#include <shellapi.h>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <string>

#include "controls/MyAppTrayIcon.h"
#include "resources/resource.h"

namespace {

// The command id of the MINI button, which hides the main window.
constexpr int kMiniButtonId = 100;
// Lets the command handler remove the icon. It is set only while the message loop runs.
CMyAppTrayIcon* g_tray = nullptr;
// Set when a popup menu is initialised, then printed and cleared at the first idle message. This
// prints the item rectangles once per opening, after the menu is laid out.
HMENU g_openMenu = nullptr;

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Flushes after each line, so a driver reading the pipe sees every line as soon as it is printed.
void Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void PrintMenuItems(HMENU menu)
{
    // With a null window this asks for the popup's items in screen coordinates. Each line gives
    // the index, the id and left, top, right, bottom.
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        RECT rc{};
        ::GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &rc);
        Print("item %d %u %ld %ld %ld %ld\n", i, ::GetMenuItemID(menu, i), rc.left, rc.top, rc.right, rc.bottom);
    }
}

void OnCommand(HWND hwnd, UINT id)
{
    // Every command is printed before it is handled, so the driver sees all of them.
    Print("command %u\n", id);
    switch (id) {
    case kMiniButtonId:
        ::ShowWindow(hwnd, SW_HIDE);
        break;
    case ID_TRAY_SHOW:
    case ID_TRAY_SHOW_ICON:
        ::ShowWindow(hwnd, SW_SHOW);
        ::SetForegroundWindow(hwnd);
        break;
    case ID_TRAY_CLOSE:
        // The icon is removed before the window goes, so it does not stay in the notification
        // area.
        g_tray->RemoveIcon(1);
        ::DestroyWindow(hwnd);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        OnCommand(hwnd, LOWORD(wParam));
        return 0;
    case WM_INITMENUPOPUP:
        g_openMenu = reinterpret_cast<HMENU>(wParam);
        break;
    case WM_ENTERIDLE:
        // The menu is on screen and waiting for input.
        if (wParam == MSGF_MENU && g_openMenu) {
            PrintMenuItems(g_openMenu);
            g_openMenu = nullptr;
        }
        return 0;
    case WM_EXITMENULOOP:
        Print("menu closed\n");
        break;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Parses the window and id as decimal numbers, the same form the `tray` line prints. Returns 0
// only when the shell deleted the icon.
int DeleteIcon(const wchar_t* window, const wchar_t* id)
{
    NOTIFYICONDATAW record{};
    record.cbSize = sizeof(record);
    record.hWnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoul(window, nullptr, 10)));
    record.uID = static_cast<UINT>(std::wcstoul(id, nullptr, 10));
    const BOOL deleted = ::Shell_NotifyIconW(NIM_DELETE, &record);
    Print("deleted %d\n", deleted);
    return deleted ? 0 : 1;
}

// Sends the registered taskbar message to every top-level window. Hung windows are skipped, and
// each gets at most 5000 ms.
int BroadcastTaskbarCreated()
{
    DWORD_PTR answer = 0;
    const LRESULT sent = ::SendMessageTimeoutW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0,
                                               SMTO_ABORTIFHUNG, 5000, &answer);
    Print("broadcast %d\n", sent != 0);
    return sent ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // With no arguments the program runs the demo window. The two helper modes exit before any
    // window is created.
    if (argc == 4 && std::wstring(argv[1]) == L"--delete") {
        return DeleteIcon(argv[2], argv[3]);
    }
    if (argc == 2 && std::wstring(argv[1]) == L"--broadcast") {
        return BroadcastTaskbarCreated();
    }

    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"TrayDemoMain";
    // Exit code 2 means setup failed, which keeps it apart from the helpers' 1.
    if (!::RegisterClassW(&wc)) {
        return 2;
    }
    const HWND main = ::CreateWindowExW(0, wc.lpszClassName, L"Tray Demo", WS_POPUP | WS_VISIBLE | WS_BORDER, 300,
                                        200, 240, 120, nullptr, nullptr, instance, nullptr);
    if (!main) {
        return 2;
    }
    ::CreateWindowExW(0, L"BUTTON", L"MINI", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 60, 24, main,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kMiniButtonId)), instance, nullptr);

    CMyAppTrayIcon tray(main);
    g_tray = &tray;
    // A double click on the icon shows the main window.
    tray.m_bShowOnDoubleClick = TRUE;
    if (!tray.AddIcon(::LoadIconW(instance, MAKEINTRESOURCEW(IDR_MAINFRAME)))) {
        return 2;
    }
    tray.ShowIcon(1);
    RECT mini{};
    ::GetWindowRect(::GetDlgItem(main, kMiniButtonId), &mini);
    // The handle is printed in decimal, as `--delete` expects it.
    Print("tray %lu 1\n", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(tray.GetSafeHwnd())));
    Print("mini %ld %ld %ld %ld\n", mini.left, mini.top, mini.right, mini.bottom);
    // `ready` comes last, once the icon and the window exist.
    Print("ready\n");

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // Cleared before the tray object is destroyed at the end of `wmain`.
    g_tray = nullptr;
    Print("exit\n");
    return 0;
}
