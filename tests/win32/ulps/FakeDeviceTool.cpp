// Test-only device tool: appends "<own file name>|<arguments>" to journal.txt beside
// itself, after waiting the milliseconds named by VANTREL_FAKE_TOOL_DELAY_MS, so a test
// can see which tool ran, with what request, and whether the caller waited for it.
#include <windows.h>

#include <cstdlib>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    wchar_t delayText[32] = {};
    if (GetEnvironmentVariableW(L"VANTREL_FAKE_TOOL_DELAY_MS", delayText, 32) > 0) {
        Sleep(static_cast<DWORD>(wcstoul(delayText, nullptr, 10)));
    }

    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring selfPath(self, length);
    const size_t slash = selfPath.find_last_of(L"\\/");
    const std::wstring dir = selfPath.substr(0, slash);
    const std::wstring name = selfPath.substr(slash + 1);

    // Arguments: the command line after the (possibly quoted) program name.
    std::wstring commandLine = GetCommandLineW();
    size_t start = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        start = commandLine.find(L'"', 1);
        start = start == std::wstring::npos ? commandLine.size() : start + 1;
    } else {
        start = commandLine.find(L' ');
        if (start == std::wstring::npos) start = commandLine.size();
    }
    while (start < commandLine.size() && commandLine[start] == L' ') ++start;
    const std::wstring line = name + L"|" + commandLine.substr(start) + L"\n";

    HANDLE journal = CreateFileW((dir + L"\\journal.txt").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (journal == INVALID_HANDLE_VALUE) return 1;
    const std::string utf8(line.begin(), line.end());  // ASCII only in these tests
    DWORD written = 0;
    WriteFile(journal, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(journal);
    return 0;
}
