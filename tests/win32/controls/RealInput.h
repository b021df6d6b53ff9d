#pragma once
// Real input and screenshots through the X server, for control tests under Wine on
// Xvfb. Wine starts a Unix program given by its Unix path, but hands back no process
// handle to wait on, so the command ends by renaming a marker file into place; the
// test pumps its messages meanwhile, so the X events the command causes reach the
// windows.

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

inline void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Pumps messages until `done` holds or `timeoutMs` pass; the result of the last check.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const ULONGLONG end = ::GetTickCount64() + timeoutMs;
    for (;;) {
        PumpMessages();
        if (done()) {
            return true;
        }
        if (::GetTickCount64() >= end) {
            return done();
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

inline void PumpFor(DWORD milliseconds)
{
    PumpUntil([] { return false; }, milliseconds);
}

inline bool UnixProgramExists(const wchar_t* windowsPath)
{
    return ::GetFileAttributesW(windowsPath) != INVALID_FILE_ATTRIBUTES;
}

// Runs a shell command line (no double quotes in it) and waits for it, pumping
// messages. Returns its exit status, or -1 when it did not finish in time.
inline int RunUnixCommand(const std::string& command, DWORD timeoutMs = 15000)
{
    static int counter = 0;
    const std::string marker =
        "/tmp/vantrel-controls-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter);
    const std::string markerWindows = "Z:" + marker;
    std::string line = "/bin/sh -c \"{ " + command + "; } >/dev/null 2>&1; echo $? > " + marker + ".tmp && mv " +
                       marker + ".tmp " + marker + "\"";
    std::wstring wide(line.begin(), line.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return -1;
    }
    // For a Unix program Wine leaves the process record unset: whatever it holds is
    // not a handle of ours (closing it closed this program's standard error once).

    const bool finished = PumpUntil(
        [&] { return ::GetFileAttributesA(markerWindows.c_str()) != INVALID_FILE_ATTRIBUTES; }, timeoutMs);
    if (!finished) {
        return -1;
    }
    int status = -1;
    std::ifstream(markerWindows) >> status;
    ::DeleteFileA(markerWindows.c_str());
    return status;
}

inline bool XdotoolAvailable()
{
    return UnixProgramExists(L"Z:\\usr\\bin\\xdotool") && std::getenv("DISPLAY");
}

// Runs `xdotool <arguments>`; true when it succeeded.
inline bool Xdotool(const std::string& arguments)
{
    return RunUnixCommand("xdotool " + arguments) == 0;
}

// Moves the pointer and waits until it is there. (xdotool's own wait never ends when
// the pointer is already at the target, so it only moves when it is elsewhere.)
inline bool MouseMoveTo(POINT screen)
{
    const std::string x = std::to_string(screen.x);
    const std::string y = std::to_string(screen.y);
    return RunUnixCommand("eval $(xdotool getmouselocation --shell); [ $X = " + x + " ] && [ $Y = " + y +
                          " ] || xdotool mousemove --sync " + x + " " + y) == 0;
}

inline bool ClickAt(POINT screen, int repeat = 1)
{
    return MouseMoveTo(screen) &&
           Xdotool("click --repeat " + std::to_string(repeat) + " --delay 80 1");
}

// The middle of a window on the screen (X root coordinates: no virtual desktop).
inline POINT CentreOf(HWND hwnd)
{
    RECT rc{};
    ::GetWindowRect(hwnd, &rc);
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// A spot in the lower-right corner of a window, where the host has no controls: the
// place to move the pointer to before moving onto a control.
inline POINT NeutralSpotOf(HWND hwnd)
{
    RECT rc{};
    ::GetWindowRect(hwnd, &rc);
    return {rc.right - 6, rc.bottom - 6};
}

// Saves a screenshot of the whole screen as <VANTREL_CONTROLS_SHOTS>/<name>.png when
// that folder (a Unix path) is given; lets Wine put its windows on the screen first.
inline void SaveScreenshot(const std::string& name)
{
    const char* folder = std::getenv("VANTREL_CONTROLS_SHOTS");
    if (!folder || !*folder || !UnixProgramExists(L"Z:\\usr\\bin\\import")) {
        return;
    }
    PumpFor(250);
    RunUnixCommand(std::string("mkdir -p ") + folder + " && import -window root " + folder + "/" + name + ".png");
}
