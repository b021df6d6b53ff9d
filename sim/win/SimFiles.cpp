/*
 * Finds the simulation's scenario, state and journal files and reads, replaces or appends to them
 * as whole files. Each path comes from its environment variable, turned into a Windows path.
 * Otherwise the scenario sits in the module's folder, and the other two are derived from the
 * scenario's path. Reads and appends open with full sharing, so they can overlap a replacement's
 * move. Narrow and Widen convert between UTF-16 and UTF-8.
 */
#include "sim/win/SimFiles.h"

#include <vector>

#include "controls/UniqueHandle.h"

namespace sim {

namespace {

std::wstring Environment(const wchar_t* name)
{
    // The first call returns the size including the terminator; the second returns the characters
    // copied without it. For "abc", size is 4 and written is 3. If the variable changed in
    // between, written is not below size and the result is empty.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        return std::wstring();
    }
    std::wstring value(size, L'\0');
    const DWORD written = GetEnvironmentVariableW(name, &value[0], size);
    value.resize(written < size ? written : 0);
    return value;
}

std::wstring WithExtension(const std::wstring& path, const wchar_t* extension)
{
    const size_t slash = path.find_last_of(L"\\/");
    const size_t dot = path.find_last_of(L'.');
    // A dot counts only after the last separator: "C:\x\sim.ini" becomes "C:\x\sim.state", while
    // "C:\a.b\sim" becomes "C:\a.b\sim.state".
    const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

std::wstring ModulePath(HMODULE module)
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::wstring();
        }
        // A full buffer means the name was cut short, so the buffer doubles (260, 520, ...) and
        // the call repeats.
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

std::string Narrow(const std::wstring& text)
{
    // Both conversions measure first, then fill; empty input returns early because the API rejects
    // a zero length.
    if (text.empty()) {
        return std::string();
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring Widen(const std::string& text)
{
    if (text.empty()) {
        return std::wstring();
    }
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size);
    return out;
}

std::wstring ToWindowsPath(const std::wstring& path)
{
    // Only paths beginning with '/' are treated as Unix paths; drive and relative paths pass
    // through unchanged.
    if (path.empty() || path[0] != L'/') {
        return path;
    }
    // Wine's own converter knows the drive mappings; without it (not under
    // Wine) the root drive Z: is Wine's usual mapping of "/".
    typedef WCHAR* (CDECL * UnixToDosFn)(const char*);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto convert =
        kernel ? reinterpret_cast<UnixToDosFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")))
               : nullptr;
    if (convert) {
        WCHAR* dos = convert(Narrow(path).c_str());
        if (dos) {
            std::wstring result(dos);
            // The converter's string lives on the process heap, so it is copied and then freed
            // here.
            HeapFree(GetProcessHeap(), 0, dos);
            return result;
        }
    }
    // Without the converter, "/tmp/x" becomes "Z:\tmp\x".
    std::wstring result = L"Z:" + path;
    for (wchar_t& c : result) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return result;
}

std::wstring ModuleFolder(HMODULE module)
{
    const std::wstring path = ModulePath(module);
    const size_t slash = path.find_last_of(L"\\/");
    // A bare file name has no folder part, so the current directory "." is used.
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

std::string ModuleStem(HMODULE module)
{
    std::wstring path = ModulePath(module);
    const size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        path = path.substr(slash + 1);
    }
    const size_t dot = path.find_last_of(L'.');
    if (dot != std::wstring::npos) {
        path = path.substr(0, dot);
    }
    for (wchar_t& c : path) {
        // Lower-casing makes the stem independent of the file name's case: "Foo.DLL" gives "foo".
        c = static_cast<wchar_t>(towlower(c));
    }
    return Narrow(path);
}

SimPaths ResolveSimPaths(HMODULE self)
{
    SimPaths paths;
    paths.scenario = ToWindowsPath(Environment(L"VANTREL_SIM_SCENARIO"));
    if (paths.scenario.empty()) {
        paths.scenario = ModuleFolder(self) + L"\\vantrel-sim.ini";
    }
    paths.state = ToWindowsPath(Environment(L"VANTREL_SIM_STATE"));
    if (paths.state.empty()) {
        // State and journal derive from the final scenario path, so
        // VANTREL_SIM_SCENARIO=D:\s\a.ini alone yields D:\s\a.state and D:\s\a.journal.
        paths.state = WithExtension(paths.scenario, L".state");
    }
    paths.journal = ToWindowsPath(Environment(L"VANTREL_SIM_JOURNAL"));
    if (paths.journal.empty()) {
        paths.journal = WithExtension(paths.scenario, L".journal");
    }
    return paths;
}

bool ReadWholeFile(const std::wstring& path, std::string* text)
{
    UniqueHandleFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return false;
    }
    std::string content;
    char buffer[8192];
    DWORD got = 0;
    // Reading ends when ReadFile reports zero bytes at end of file or fails; the bytes gathered so
    // far then replace *text.
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        content.append(buffer, got);
    }
    *text = std::move(content);
    return true;
}

bool ReplaceWholeFile(const std::wstring& path, const std::string& text)
{
    const std::wstring temporary = path + L".new";
    bool written = false;
    {
        // The file is opened without sharing, and the inner scope closes the handle before the
        // move so that the open file cannot block it.
        UniqueHandleFile file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            return false;
        }
        DWORD count = 0;
        written = WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &count, nullptr) &&
                  count == text.size();
    }
    if (written && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    // A half-written or unplaceable copy is of no use to anyone.
    DeleteFileW(temporary.c_str());
    return false;
}

bool AppendToFile(const std::wstring& path, const std::string& text)
{
    // Append-only access makes each write land at the current end of the file, and OPEN_ALWAYS
    // creates the file on first use.
    UniqueHandleFile file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return false;
    }
    DWORD written = 0;
    return WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

}  // namespace sim
