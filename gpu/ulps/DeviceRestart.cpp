#include <windows.h>
#include <shellapi.h>

#include "adapters/Registry.h"
#include "controls/UniqueHandle.h"
#include "gpu/ulps/Ulps.h"

static_assert(sizeof(SHELLEXECUTEINFOW) == 60, "shell execute record of a 32-bit process");

std::wstring DeviceRestartParameters(const std::wstring& deviceId) {
    return L"restart *DEV_" + deviceId + L"*";
}

bool IsRestartableDeviceId(const std::wstring& deviceId) {
    if (deviceId.size() != 4) return false;
    // ASCII only: the C library's classification also takes full-width digits.
    for (wchar_t c : deviceId) {
        const bool hex = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
        if (!hex) return false;
    }
    return true;
}

bool IsAbsoluteWorkDir(const std::wstring& workDir) {
    if (workDir.size() < 3) return false;
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const wchar_t first = workDir[0];
    const bool letter = (first >= L'A' && first <= L'Z') || (first >= L'a' && first <= L'z');
    const bool driveRoot = letter && workDir[1] == L':' && separator(workDir[2]);
    // "\\server\share", and the "\\?\" and "\\.\" forms.
    const bool unc = separator(first) && separator(workDir[1]) && !separator(workDir[2]);
    return driveRoot || unc;
}

std::wstring DeviceToolPath(const std::wstring& workDir, bool runningUnderWow64) {
    return workDir + (runningUnderWow64 ? L"\\devcon64.exe" : L"\\devcon86.exe");
}

bool IsRunningUnderWow64() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    if (!kernel) return false;
    // Looked up at run time: the function does not exist on every Windows version.
    FARPROC proc = GetProcAddress(kernel, "IsWow64Process");
    if (!proc) return false;
    auto isWow64Process = reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void (*)()>(proc));
    BOOL wow64 = FALSE;
    return isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

bool RestartDisplayDevice(const std::wstring& deviceId, const std::wstring& programKeyPath) {
    if (!IsRestartableDeviceId(deviceId)) return false;
    const std::wstring parameters = DeviceRestartParameters(deviceId);
    const std::wstring workDir = ReadRegistryString(HKEY_LOCAL_MACHINE, programKeyPath, kWorkDirValueName, L"");
    // The tool runs with administrator rights. A path that is not absolute would be
    // resolved against the current directory or drive, which an ordinary user may be
    // able to write to; only the folder the installation put in place will do.
    if (!IsAbsoluteWorkDir(workDir)) return false;
    const std::wstring file = DeviceToolPath(workDir, IsRunningUnderWow64());

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // Keep the process handle to wait on; no error dialog when the tool is missing:
    // the restart is a silent best effort and must not stop the program on a box.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = nullptr;
    info.lpVerb = nullptr;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = nullptr;
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info) || !info.hProcess) return false;

    UniqueHandleKernel process(info.hProcess);
    // The tool ends once the device is back; the caller relies on that, so no time limit.
    WaitForSingleObject(process.get(), INFINITE);
    return true;
}
