#pragma once
// Helpers of the tray icon tests: a stand-in for the notification area, the shell's
// restart announcement, a main window that records its commands.

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "controls/SysTrayIcon.h"
#include "controls/Wnd.h"

// Holds icons by (window, id) as the shell does: adding a held icon, or modifying or
// deleting a missing one, fails. Logs every call with a copy of the record.
class FakeShell {
public:
    struct Call {
        DWORD message;
        NOTIFYICONDATAW record;
    };
    std::vector<Call> calls;
    std::set<std::pair<HWND, UINT>> held;
    bool running = true;  // false: no shell, every call fails
    int addsRefused = 0;

    TrayNotifier Notifier()
    {
        return [this](DWORD message, NOTIFYICONDATAW* record) { return Handle(message, *record); };
    }
    // The shell went away and came back: it holds nothing.
    void Restart()
    {
        held.clear();
        calls.clear();
    }
    std::vector<DWORD> Messages() const
    {
        std::vector<DWORD> messages;
        for (const Call& call : calls) {
            messages.push_back(call.message);
        }
        return messages;
    }
    int CountOf(DWORD message) const
    {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [message](const Call& call) { return call.message == message; }));
    }

private:
    BOOL Handle(DWORD message, const NOTIFYICONDATAW& record)
    {
        calls.push_back({message, record});
        if (!running || record.cbSize != sizeof(NOTIFYICONDATAW)) {
            return FALSE;
        }
        const std::pair<HWND, UINT> key{record.hWnd, record.uID};
        const bool isHeld = held.count(key) != 0;
        switch (message) {
        case NIM_ADD:
            if (isHeld) {
                ++addsRefused;
                return FALSE;
            }
            held.insert(key);
            return TRUE;
        case NIM_MODIFY:
            return isHeld;
        case NIM_DELETE:
            return held.erase(key) != 0;
        default:
            return FALSE;
        }
    }
};

// What a restarted shell does: "TaskbarCreated" to every top-level window.
inline void BroadcastTaskbarCreated()
{
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0,
                          SMTO_ABORTIFHUNG, 2000, &answer);
}

inline void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

inline BOOL CALLBACK CountWindow(HWND, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

// Top-level windows of this thread.
inline int CountThreadWindows()
{
    int count = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// A visible stand-in for the program's main window that records its commands.
class RecordingMainWindow : public CWnd {
public:
    struct Command {
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Command> commands;

    bool Create()
    {
        return CreateEx(0, L"Tray Test Main", WS_POPUP | WS_VISIBLE, 400, 300, 200, 100, nullptr,
                        nullptr);
    }

protected:
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (message == WM_COMMAND) {
            commands.push_back({wParam, lParam});
            result = 0;
            return true;
        }
        return false;
    }
};
