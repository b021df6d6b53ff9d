// Shows one message box over an owner window, for the real-input test driver.
// Prints where the box's check box and OK button are once the box is up, and
// after it ends the answer, the stored answer and the clipboard text (hex).
//   msgbox_demo [--module NAME] [--line N] [--timeout S] [--clear] [--disclaimer]
// --disclaimer shows the start-up disclaimer under its own identity instead.

#include "ClipboardReader.h"
#include "msgbox/MessageBox.h"
#include "msgbox/ShowDisclaimer.h"

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr UINT_PTR kWatchTimer = 1;
MessageBoxParams g_params;
bool g_reported = false;

void PrintRect(const char* name, HWND hwnd)
{
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    std::printf("%s %ld %ld %ld %ld\n", name, rc.left, rc.top, rc.right, rc.bottom);
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER && wParam == kWatchTimer && !g_reported) {
        if (HWND box = FindWindowW(L"#32770", kBoxCaption)) {
            g_reported = true;
            PrintRect("box", box);
            PrintRect("check", GetDlgItem(box, kBoxCheckBoxId));
            PrintRect("ok", GetDlgItem(box, IDOK));
            std::fflush(stdout);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::wstring module = L".\\MsgBoxDemo";
    INT32 line = 1;
    bool clear = false;
    bool disclaimer = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--module" && i + 1 < argc) {
            module = argv[++i];
        } else if (arg == L"--line" && i + 1 < argc) {
            line = _wtoi(argv[++i]);
        } else if (arg == L"--timeout" && i + 1 < argc) {
            g_params.timeoutSeconds = _wtoi(argv[++i]);
        } else if (arg == L"--disclaimer") {
            disclaimer = true;
        } else if (arg == L"--clear") {
            clear = true;
        }
    }
    if (clear) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStoredAnswerKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, StoredAnswerValueName(module.c_str(), line).c_str());
            RegCloseKey(key);
        }
        return 0;
    }
    // Start from an empty clipboard so that a copy is seen only when it happened.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }

    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
    wc.lpszClassName = L"MsgBoxDemoOwner";
    RegisterClassW(&wc);
    HWND owner = CreateWindowExW(0, wc.lpszClassName, L"Demo owner", WS_POPUP | WS_VISIBLE, 150, 120, 760, 560,
                                 nullptr, nullptr, wc.hInstance, nullptr);
    SetTimer(owner, kWatchTimer, 100, nullptr);

    lstrcpynW(g_params.companyName, L"Vantrel", kBoxTextChars);
    g_params.moduleName = module.c_str();
    g_params.lineNumber = line;
    const std::wstring message =
        L"The fans are now under your control.\nPress OK to go on; tick the box to skip this next time.";
    RECT ownerRect{};
    GetWindowRect(owner, &ownerRect);
    if (disclaimer) {
        module = kDisclaimerModuleName;
        line = kDisclaimerLineNumber;
    }
    const int answer =
        disclaimer ? ShowDisclaimerBox(owner, ownerRect) : ShowMessageBox(owner, message.c_str(), &g_params);
    const UINT32 stored = ReadStoredAnswer(module.c_str(), L"Vantrel", line);
    std::printf("answer=0x%08X stored=0x%08X enabled=%d\n", static_cast<unsigned>(answer),
                static_cast<unsigned>(stored), IsWindowEnabled(owner) ? 1 : 0);
    std::printf("clip=");
    for (wchar_t c : ReadClipboardText()) {
        std::printf("%04X", static_cast<unsigned>(c));
    }
    std::printf("\n");
    std::fflush(stdout);
    DestroyWindow(owner);
    return 0;
}
