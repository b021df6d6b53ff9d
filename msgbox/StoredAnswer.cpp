/*
 * Keeps "Don't show again" answers as DWORD values under kStoredAnswerKey in HKEY_LOCAL_MACHINE.
 * Each value is named by StoredAnswerValueName from the module name and line number. Reads return
 * 0 whenever anything is missing or fails, which ShowMessageBox treats as no stored answer. Writes
 * give up silently.
 */
#include "controls/UniqueHandle.h"
#include "msgbox/MessageBox.h"
#include "msgbox/ValueName.h"
#include "msgbox/WideText.h"

std::wstring StoredAnswerValueName(LPCWSTR moduleName, INT32 lineNumber)
{
    // A null module name is encoded like an empty one, which leaves only the line number's digits.
    return ToWide(DontShowValueName(ToU16(moduleName ? moduleName : L""), lineNumber));
}

UINT32 ReadStoredAnswer(LPCWSTR moduleName, LPCWSTR companyName, INT32 lineNumber)
{
    // companyName is only checked for null; it takes no part in the value name.
    if (moduleName == nullptr || *moduleName == L'\0' || companyName == nullptr) {
        return 0;
    }
    UniqueHKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStoredAnswerKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) {
        return 0;
    }
    DWORD value = 0;
    // A stored value larger than four bytes makes the query fail, so the read returns 0.
    DWORD size = sizeof(value);
    const std::wstring name = StoredAnswerValueName(moduleName, lineNumber);
    if (RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS) {
        return 0;
    }
    return value;
}

void WriteStoredAnswer(LPCWSTR moduleName, INT32 lineNumber, UINT32 value)
{
    if (moduleName == nullptr || *moduleName == L'\0') {
        return;
    }
    // Failures (no right to write under HKEY_LOCAL_MACHINE) only mean the box shows again.
    UniqueHKey key;
    // The key is created on the first write if it does not exist yet.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kStoredAnswerKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
        return;
    }
    const std::wstring name = StoredAnswerValueName(moduleName, lineNumber);
    const DWORD data = value;
    RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data));
}
