// Test-only library that announces every load: it appends its own path to the file
// named by VANTREL_SEARCH_MARKER_LOG, so a test can tell whether any code of it ran.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH) {
        return TRUE;
    }
    wchar_t log[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"VANTREL_SEARCH_MARKER_LOG", log, MAX_PATH) == 0) {
        return TRUE;
    }
    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(instance, self, MAX_PATH);
    char line[4 * MAX_PATH + 2] = {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, self, static_cast<int>(length), line, 4 * MAX_PATH, nullptr,
                                          nullptr);
    line[bytes] = '\n';
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, line, static_cast<DWORD>(bytes + 1), &written, nullptr);
        CloseHandle(file);
    }
    return TRUE;
}
