#pragma once
// Small helpers over the registry functions. Failures are swallowed here, by design:
// reads fall back to the caller's default, writes are skipped.

#include <windows.h>

#include <string>

// Largest string value ReadRegistryString accepts, in bytes (terminator included).
constexpr DWORD kRegistryStringLimitBytes = 5001;

// The value as a 32-bit number, or `defaultValue` when the key or value is missing or
// the stored data does not fit in four bytes. The stored type is not checked.
DWORD ReadRegistryDword(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                        DWORD defaultValue);

// Writes a REG_DWORD; opens the key for setting values, or creates it when that fails.
void WriteRegistryDword(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                        DWORD value);

// The value's text up to its first NUL, or `defaultText` when the key or value is
// missing or the data is larger than kRegistryStringLimitBytes.
std::wstring ReadRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName,
                                const std::wstring& defaultText);

// Owner of an open registry key.
class UniqueHKey {
public:
    UniqueHKey() = default;
    explicit UniqueHKey(HKEY key) : m_key(key) {}
    UniqueHKey(const UniqueHKey&) = delete;
    UniqueHKey& operator=(const UniqueHKey&) = delete;
    UniqueHKey(UniqueHKey&& other) noexcept : m_key(other.release()) {}
    UniqueHKey& operator=(UniqueHKey&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~UniqueHKey() { reset(); }

    HKEY get() const { return m_key; }
    HKEY* put() {
        reset();
        return &m_key;
    }
    HKEY release() {
        HKEY key = m_key;
        m_key = nullptr;
        return key;
    }
    void reset(HKEY key = nullptr) {
        if (m_key) RegCloseKey(m_key);
        m_key = key;
    }
    explicit operator bool() const { return m_key != nullptr; }

private:
    HKEY m_key = nullptr;
};
