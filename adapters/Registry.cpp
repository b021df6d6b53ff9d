#include "adapters/Registry.h"

#include <vector>

DWORD ReadRegistryDword(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                        DWORD defaultValue) {
    UniqueHKey key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        return defaultValue;
    }
    DWORD value = defaultValue;
    DWORD size = sizeof(value);
    // A value larger than four bytes fails with ERROR_MORE_DATA and leaves the buffer
    // undefined: keep the default then rather than return whatever was left in it.
    // Smaller data (and any stored type) is taken as it lands over the default.
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS) {
        return defaultValue;
    }
    return value;
}

void WriteRegistryDword(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                        DWORD value) {
    UniqueHKey key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS &&
        RegCreateKeyExW(root, subKey.c_str(), 0, const_cast<wchar_t*>(L""), REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExW(key.get(), valueName.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof(value));
}

std::wstring ReadRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                                const std::wstring& defaultText) {
    UniqueHKey key;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
        return defaultText;
    }
    // Zeroed and one character longer than the query may fill, so even data that
    // carries no terminator (or ends in half a character) ends at a NUL.
    std::vector<wchar_t> buffer(kRegistryStringLimitBytes / sizeof(wchar_t) + 2, L'\0');
    DWORD size = kRegistryStringLimitBytes;
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS) {
        return defaultText;
    }
    const size_t received = size / sizeof(wchar_t);
    size_t length = 0;
    while (length < received && buffer[length] != L'\0') ++length;
    return std::wstring(buffer.data(), length);
}
