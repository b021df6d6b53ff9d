#pragma once
// Builds trees of display-adapter keys in a scratch key for the ULPS tests.

#include <string>
#include <vector>

#include "controls/UniqueHandle.h"
#include "gpu/ulps/Ulps.h"
#include "tests/win32/registry/ScratchKey.h"

constexpr int kNoValue = -1;

// The lines of a text file without their line ends; none when the file is absent.
inline std::vector<std::string> ReadLines(const std::wstring& path) {
    std::vector<std::string> lines;
    UniqueHandleFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    if (!file) return lines;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The simulated card's folder named by VANTREL_STANDINS, in Windows form (a Unix path
// becomes a path on Wine's Z: drive); empty when the variable is not set.
inline std::wstring StandinsDir() {
    wchar_t standins[MAX_PATH] = {};
    if (!GetEnvironmentVariableW(L"VANTREL_STANDINS", standins, MAX_PATH)) return L"";
    std::wstring dir = standins;
    if (!dir.empty() && dir[0] == L'/') {
        for (wchar_t& c : dir) c = c == L'/' ? L'\\' : c;
        dir = L"Z:" + dir;
    }
    return dir;
}

struct AdapterKeySpec {
    std::wstring path;  // below the scratch root
    bool marked;        // holds "AdapterDesc"
    int enableUlps;     // kNoValue: no "EnableUlps"
};

inline void BuildTree(const ScratchKey& root, const std::vector<AdapterKeySpec>& keys) {
    for (const AdapterKeySpec& key : keys) {
        root.CreateKey(key.path);
        if (key.marked) root.SetString(key.path, kAdapterMarkerValueName, L"Display adapter");
        if (key.enableUlps != kNoValue) root.SetDword(key.path, kEnableUlpsValueName, static_cast<DWORD>(key.enableUlps));
    }
}

// EnableUlps of one key as now stored, kNoValue when absent.
inline int StoredUlps(const ScratchKey& root, const std::wstring& path) {
    DWORD value = 0;
    DWORD type = REG_NONE;
    return root.GetDword(path, kEnableUlpsValueName, &value, &type) ? static_cast<int>(value) : kNoValue;
}

// A scratch work directory, with the test-only device tool copied in under the names
// given, and a scratch program key whose "WorkDir" names it.
class ScratchWorkDir {
public:
    ScratchWorkDir(const std::wstring& name, const std::vector<std::wstring>& toolNames)
        : m_program(name + L"-program") {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_dir = std::wstring(temp) + L"vantrel-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_dir.c_str(), nullptr);
        const std::wstring tool = OwnDirectory() + L"\\ulps_fake_device_tool.exe";
        for (const std::wstring& toolName : toolNames) {
            CopyFileW(tool.c_str(), (m_dir + L"\\" + toolName).c_str(), FALSE);
        }
        m_program.SetString(L"", kWorkDirValueName, m_dir);
    }
    ScratchWorkDir(const ScratchWorkDir&) = delete;
    ScratchWorkDir& operator=(const ScratchWorkDir&) = delete;
    ~ScratchWorkDir() {
        for (const wchar_t* file : {L"journal.txt", L"devcon64.exe", L"devcon86.exe"}) {
            DeleteFileW((m_dir + L"\\" + file).c_str());
        }
        RemoveDirectoryW(m_dir.c_str());
    }

    const ScratchKey& Program() const { return m_program; }
    std::wstring ProgramKeyPath() const { return m_program.Path(); }
    const std::wstring& Dir() const { return m_dir; }

    // The lines the tool recorded, "<tool file>|<arguments>".
    std::vector<std::string> Journal() const { return ReadLines(m_dir + L"\\journal.txt"); }

private:
    static std::wstring OwnDirectory() {
        wchar_t self[MAX_PATH] = {};
        const std::wstring path(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
        return path.substr(0, path.find_last_of(L"\\/"));
    }

    ScratchKey m_program;
    std::wstring m_dir;
};

// The tool expected for this process, decided independently of the code under test:
// a 32-bit process sees a 64-bit system only through the native system information.
inline std::string ExpectedToolName() {
    SYSTEM_INFO native{};
    GetNativeSystemInfo(&native);
    return native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? "devcon64.exe" : "devcon86.exe";
}

// Sets the tool's delay for the scope of one test.
class ToolDelay {
public:
    explicit ToolDelay(DWORD milliseconds) {
        SetEnvironmentVariableW(L"VANTREL_FAKE_TOOL_DELAY_MS", std::to_wstring(milliseconds).c_str());
    }
    ToolDelay(const ToolDelay&) = delete;
    ToolDelay& operator=(const ToolDelay&) = delete;
    ~ToolDelay() { SetEnvironmentVariableW(L"VANTREL_FAKE_TOOL_DELAY_MS", nullptr); }
};
