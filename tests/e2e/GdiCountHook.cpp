// A message hook that vantrel-winprobe installs on another program's window thread
// to count that process's GDI objects the way the Windows tests count them (free
// slots of the GDI table; Wine's GetGuiResources answers 0). The count runs inside
// the target's own message loop, between two of its messages, and leaves nothing
// behind: every brush it makes it deletes again.
#include <windows.h>

#include "tests/win32/controls/GdiObjectCount.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT countMessage = RegisterWindowMessageW(L"VantrelCountGdiObjects");
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (msg->message == countMessage) {
            const HWND reply = reinterpret_cast<HWND>(msg->wParam);
            PostMessageW(reply, countMessage, 0, FreeGdiSlots());
            msg->message = WM_NULL;  // not the program's business
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
