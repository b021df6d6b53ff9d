// Reads another program's window from outside, for the scripts that drive the real
// program with real input and cannot see its child controls through X (Wine draws
// them inside the top-level X window).
//
//   vantrel-winprobe controls <title>
//       one line per child control of the visible top-level window <title>:
//       "id=1013 class=Button x=.. y=.. w=.. h=.. visible=1 enabled=0 checked=0 text=APPLY"
//       (screen pixels; text with blank, "%", "=" and non-ASCII as %XX of UTF-8)
//   vantrel-winprobe gdi <title> <hook library>
//       "free=<n>": the free slots of the GDI table in the window's process, counted
//       inside that process by the hook library (see GdiCountHook.cpp)
// Exit code 0, 1 when the window is not there, 2 on a usage error, 3 when the count
// did not come back.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT kReplyTimeoutMs = 20000;
constexpr UINT_PTR kTimeoutTimer = 1;

std::string Escaped(const wchar_t* text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
    if (bytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], bytes, nullptr, nullptr);
    }
    utf8.resize(utf8.find('\0'));
    std::string out;
    for (const unsigned char c : utf8) {
        if (c <= ' ' || c == '%' || c == '=' || c >= 0x7F) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

HWND FindTopLevel(const wchar_t* title)
{
    HWND window = FindWindowW(nullptr, title);
    while (window && !IsWindowVisible(window)) {
        window = FindWindowExW(nullptr, window, nullptr, title);
    }
    return window;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    wchar_t className[64] = L"";
    GetClassNameW(child, className, 64);
    wchar_t text[256] = L"";
    // WM_GETTEXT with a time-out: a hung program must not hang the probe.
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(child, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, &copied);
    DWORD_PTR checked = 0;
    if (lstrcmpiW(className, L"Button") == 0) {
        SendMessageTimeoutW(child, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &checked);
    }
    RECT rc{};
    GetWindowRect(child, &rc);
    std::printf("id=%d class=%s x=%ld y=%ld w=%ld h=%ld visible=%d enabled=%d checked=%d text=%s\n",
                GetDlgCtrlID(child), Escaped(className).c_str(), rc.left, rc.top, rc.right - rc.left,
                rc.bottom - rc.top, IsWindowVisible(child) ? 1 : 0, IsWindowEnabled(child) ? 1 : 0,
                checked == BST_CHECKED ? 1 : 0, Escaped(text).c_str());
    return TRUE;
}

int ListControls(HWND window)
{
    RECT rc{};
    GetWindowRect(window, &rc);
    std::printf("id=0 class=window x=%ld y=%ld w=%ld h=%ld visible=1 enabled=%d checked=0 text=-\n", rc.left, rc.top,
                rc.right - rc.left, rc.bottom - rc.top, IsWindowEnabled(window) ? 1 : 0);
    EnumChildWindows(window, PrintChild, 0);
    return 0;
}

// Installs the hook library on the window's thread, asks it to count and waits for
// the answer, which it posts back to a message-only window of ours.
int CountGdi(HWND window, const wchar_t* hookPath)
{
    const UINT countMessage = RegisterWindowMessageW(L"VantrelCountGdiObjects");
    HMODULE hookLibrary = LoadLibraryW(hookPath);
    if (!hookLibrary) {
        std::fprintf(stderr, "winprobe: cannot load the hook library\n");
        return 2;
    }
    const auto hookProc = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(hookLibrary, "GetMessageHook")));
    if (!hookProc) {
        std::fprintf(stderr, "winprobe: the hook library has no GetMessageHook\n");
        return 2;
    }
    HWND reply = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, hookProc, hookLibrary, thread);
    if (!hook || !reply) {
        std::fprintf(stderr, "winprobe: cannot hook the window's thread\n");
        return 3;
    }
    PostMessageW(window, countMessage, reinterpret_cast<WPARAM>(reply), 0);
    SetTimer(reply, kTimeoutTimer, kReplyTimeoutMs, nullptr);
    int result = 3;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == countMessage) {
            std::printf("free=%ld\n", static_cast<long>(msg.lParam));
            result = 0;
            break;
        }
        if (msg.message == WM_TIMER && msg.wParam == kTimeoutTimer) {
            std::fprintf(stderr, "winprobe: no answer from the window's process\n");
            break;
        }
        DispatchMessageW(&msg);
    }
    UnhookWindowsHookEx(hook);
    DestroyWindow(reply);
    return result;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantrel-winprobe controls <title> | gdi <title> <hook library>\n");
        return 2;
    }
    const std::wstring command = argv[1];
    HWND window = FindTopLevel(argv[2]);
    if (!window) {
        std::fprintf(stderr, "winprobe: no visible window with that title\n");
        return 1;
    }
    if (command == L"controls") {
        return ListControls(window);
    }
    if (command == L"gdi" && argc == 4) {
        return CountGdi(window, argv[3]);
    }
    std::fprintf(stderr, "usage: vantrel-winprobe controls <title> | gdi <title> <hook library>\n");
    return 2;
}
