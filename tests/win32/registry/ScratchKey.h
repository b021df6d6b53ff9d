#pragma once
// A private key below HKLM\SOFTWARE\VantrelTests for one test, removed with its subtree
// when the test ends, so tests never touch the program's or the system's own keys.

#include <windows.h>

#include <string>

class ScratchKey {
public:
    explicit ScratchKey(const std::wstring& name)
        : m_path(L"SOFTWARE\\VantrelTests\\" + name + L"-" + std::to_wstring(GetCurrentProcessId())) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_path.c_str());
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            RegCloseKey(key);
        }
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    ~ScratchKey() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_path.c_str()); }

    // The scratch key's path below HKLM, or a path below it.
    std::wstring Path(const std::wstring& relative = L"") const {
        return relative.empty() ? m_path : m_path + L"\\" + relative;
    }

    // Creates `relative` (and its parents) and sets one value of any type.
    void SetRaw(const std::wstring& relative, const std::wstring& valueName, DWORD type, const void* data,
                DWORD size) const {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Path(relative).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) != ERROR_SUCCESS) {
            return;
        }
        RegSetValueExW(key, valueName.c_str(), 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    void SetDword(const std::wstring& relative, const std::wstring& valueName, DWORD value) const {
        SetRaw(relative, valueName, REG_DWORD, &value, sizeof(value));
    }
    void SetString(const std::wstring& relative, const std::wstring& valueName, const std::wstring& text) const {
        SetRaw(relative, valueName, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    void CreateKey(const std::wstring& relative) const { SetRaw(relative, L"", REG_SZ, L"", sizeof(wchar_t)); }

    // Raw read with type, independent of the helpers under test. False when absent.
    bool GetDword(const std::wstring& relative, const std::wstring& valueName, DWORD* value, DWORD* type) const {
        DWORD size = sizeof(*value);
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Path(relative).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
            return false;
        }
        const LONG status = RegQueryValueExW(key, valueName.c_str(), nullptr, type, reinterpret_cast<BYTE*>(value),
                                             &size);
        RegCloseKey(key);
        return status == ERROR_SUCCESS && size == sizeof(*value);
    }
    bool KeyExists(const std::wstring& relative) const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Path(relative).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }

private:
    std::wstring m_path;
};
