/*
 * Creates and reads one registry key per card under HKLM's Video key, holding an adapter
 * description and an EnableUlps DWORD. InstallUlpsKey creates the key (volatile where Wine demands
 * it), rewrites the description, and seeds EnableUlps only when no DWORD value is there. Both
 * functions report the value through QueryUlps, where -1 means absent.
 */
#include "sim/win/UlpsRegistry.h"

#include <windows.h>

#include "controls/UniqueHandle.h"
#include "sim/win/SimFiles.h"

namespace sim {

namespace {
int QueryUlps(HKEY key)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    // Returns -1 when the value is missing, longer than four bytes, or not a DWORD.
    if (RegQueryValueExW(key, L"EnableUlps", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return -1;
    }
    return static_cast<int>(value);
}
}  // namespace

std::wstring UlpsKeyPath(size_t card)
{
    wchar_t path[160];
    // The card index fills the last four hex digits of the key name, so card 10 ends in "000A".
    wsprintfW(path, L"SYSTEM\\CurrentControlSet\\Control\\Video\\{7A1D5E00-5C2B-4E3F-8A6D-56495200%04X}\\0000",
              static_cast<unsigned>(card));
    return path;
}

int InstallUlpsKey(size_t card, const std::string& adapterDesc, int enableUlps)
{
    UniqueHKey key;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, UlpsKeyPath(card).c_str(), 0, nullptr, 0,
                                     KEY_READ | KEY_SET_VALUE, nullptr, key.put(), nullptr);
    if (status == ERROR_CHILD_MUST_BE_VOLATILE) {
        // Wine keeps the Video key in memory only; its children must live there too.
        status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, UlpsKeyPath(card).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                 KEY_READ | KEY_SET_VALUE, nullptr, key.put(), nullptr);
    }
    if (status != ERROR_SUCCESS) {
        return -1;
    }
    const std::wstring desc = Widen(adapterDesc);
    // Rewritten on every install; the byte size counts the terminating null.
    RegSetValueExW(key.get(), L"AdapterDesc", 0, REG_SZ, reinterpret_cast<const BYTE*>(desc.c_str()),
                   static_cast<DWORD>((desc.size() + 1) * sizeof(wchar_t)));
    if (QueryUlps(key.get()) < 0) {
        const DWORD value = static_cast<DWORD>(enableUlps);
        RegSetValueExW(key.get(), L"EnableUlps", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    // Read back rather than returning enableUlps, so the caller sees an earlier value or a failed
    // write.
    return QueryUlps(key.get());
}

int ReadUlps(size_t card)
{
    UniqueHKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, UlpsKeyPath(card).c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return -1;
    }
    return QueryUlps(key.get());
}

}  // namespace sim
