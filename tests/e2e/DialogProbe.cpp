// Looks at a running program's window from outside, as a test needs to:
//   dialog-probe controls <title>          one JSON object per line: the window (id 0),
//                                          then each child control: id, class, text,
//                                          enabled, visible, check state, screen
//                                          rectangle, focus, and a slider's position
//                                          and range (trackbar queries)
//   dialog-probe send <title> <msg> <wParam> <lParam>   SendMessage, prints the result
//   dialog-probe post <title> <msg> <wParam> <lParam>   PostMessage
//   dialog-probe roundtrip <title> <timeout ms> <for ms> [<stop file>]
//                                          WM_NULL sent with a time-out again and again
//                                          for <for ms> (at least once), or until <stop
//                                          file> exists: "started" when the first is
//                                          sent, then "answered <count> <slowest ms>",
//                                          or "timed-out ..." / "gone ..." at the first
//                                          message not answered in time or the window
//                                          gone (the times the window's thread took)
//   dialog-probe disclaimer-value                       the value name under which the
//                                          start-up disclaimer's "Don't show again"
//                                          answer is stored
// Numbers may be decimal or 0x-hex. Exit code 0, 1 when the window is not found,
// 2 on a usage error.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "msgbox/MessageBox.h"
#include "msgbox/ShowDisclaimer.h"

namespace {

std::string Json(const std::wstring& text)
{
    std::string out = "\"";
    for (const wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out + "\"";
}

std::wstring TextOf(HWND hwnd)
{
    // WM_GETTEXT works across processes for any window class.
    const LRESULT length = ::SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got = ::SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got));
    return text;
}

std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return name;
}

HWND FocusOf(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

void PrintWindow(HWND hwnd, int id, HWND focus)
{
    RECT rc{};
    ::GetWindowRect(hwnd, &rc);
    const std::wstring cls = ClassOf(hwnd);
    std::printf("{\"id\": %d, \"class\": %s, \"text\": %s, \"enabled\": %d, \"visible\": %d, \"focus\": %d, "
                "\"x\": %ld, \"y\": %ld, \"w\": %ld, \"h\": %ld",
                id, Json(cls).c_str(), Json(TextOf(hwnd)).c_str(), ::IsWindowEnabled(hwnd) ? 1 : 0,
                ::IsWindowVisible(hwnd) ? 1 : 0, hwnd == focus ? 1 : 0, rc.left, rc.top, rc.right - rc.left,
                rc.bottom - rc.top);
    if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        std::printf(", \"checked\": %d", static_cast<int>(::SendMessageW(hwnd, BM_GETCHECK, 0, 0)));
    }
    if (id == 1014 || id == 1015) {  // the two sliders
        std::printf(", \"pos\": %d, \"min\": %d, \"max\": %d", static_cast<int>(::SendMessageW(hwnd, TBM_GETPOS, 0, 0)),
                    static_cast<int>(::SendMessageW(hwnd, TBM_GETRANGEMIN, 0, 0)),
                    static_cast<int>(::SendMessageW(hwnd, TBM_GETRANGEMAX, 0, 0)));
    }
    std::printf("}\n");
}

BOOL CALLBACK PrintChild(HWND child, LPARAM window)
{
    PrintWindow(child, ::GetDlgCtrlID(child), FocusOf(reinterpret_cast<HWND>(window)));
    return TRUE;
}

unsigned long Number(const wchar_t* text)
{
    return std::wcstoul(text, nullptr, 0);
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency{};
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// One process for a whole fault: a new probe per round trip would cost a Wine start
// each, leaving a few samples of a fault that lasts seconds.
int RoundTrips(HWND window, UINT timeoutMs, unsigned long forMs, const wchar_t* stopFile)
{
    LARGE_INTEGER begin{};
    ::QueryPerformanceCounter(&begin);
    std::printf("started\n");
    std::fflush(stdout);
    const char* outcome = "answered";
    unsigned long count = 0;
    double slowest = 0.0;
    for (;;) {
        LARGE_INTEGER start{}, end{};
        ::QueryPerformanceCounter(&start);
        DWORD_PTR result = 0;
        const LRESULT answered = ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result);
        ::QueryPerformanceCounter(&end);
        const double ms = Milliseconds(start, end);
        slowest = ms > slowest ? ms : slowest;
        if (answered == 0) {
            outcome = ::IsWindow(window) ? "timed-out" : "gone";
            break;
        }
        ++count;
        if (Milliseconds(begin, end) >= static_cast<double>(forMs) ||
            (stopFile && ::GetFileAttributesW(stopFile) != INVALID_FILE_ATTRIBUTES)) {
            break;
        }
        ::Sleep(10);  // leave the two cores to the program
    }
    std::printf("%s %lu %.0f\n", outcome, count, slowest);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && std::wcscmp(argv[1], L"disclaimer-value") == 0) {
        const std::wstring name = StoredAnswerValueName(kDisclaimerModuleName, kDisclaimerLineNumber);
        std::printf("%s\n", Json(name).c_str());
        return 0;
    }
    if (argc < 3) {
        return 2;
    }
    const std::wstring command = argv[1];
    const HWND window = ::FindWindowW(nullptr, argv[2]);
    if (!window) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    if (command == L"controls" && argc == 3) {
        PrintWindow(window, 0, FocusOf(window));
        ::EnumChildWindows(window, PrintChild, reinterpret_cast<LPARAM>(window));
        return 0;
    }
    if (command == L"roundtrip" && (argc == 5 || argc == 6)) {
        return RoundTrips(window, static_cast<UINT>(Number(argv[3])), Number(argv[4]), argc == 6 ? argv[5] : nullptr);
    }
    if ((command == L"send" || command == L"post") && argc == 6) {
        const UINT message = static_cast<UINT>(Number(argv[3]));
        const WPARAM wParam = Number(argv[4]);
        const LPARAM lParam = static_cast<LPARAM>(Number(argv[5]));
        if (command == L"send") {
            std::printf("%ld\n", static_cast<long>(::SendMessageW(window, message, wParam, lParam)));
        } else {
            std::printf("%d\n", ::PostMessageW(window, message, wParam, lParam) ? 1 : 0);
        }
        return 0;
    }
    return 2;
}
