#include <windows.h>

#include <functional>

#include "adapters/Registry.h"
#include "gpu/ulps/Ulps.h"

namespace {

bool HasValue(HKEY key, const std::wstring& valueName) {
    // Presence only: no data is read, so neither the size nor the type of the value
    // can make a present value look absent.
    return RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Called for each adapter key (marker and EnableUlps both present) with its path;
// returns false to leave the remaining subkeys of that key's parent unexamined.
using AdapterKeyVisitor = std::function<bool(const std::wstring& adapterKeyPath)>;

void WalkAdapterKeys(const std::wstring& path, const std::wstring& markerValueName,
                     const AdapterKeyVisitor& visit) {
    UniqueHKey parent;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, parent.put()) != ERROR_SUCCESS) {
        return;
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        const LONG status = RegEnumKeyExW(parent.get(), index, name, &nameLength, nullptr, nullptr,
                                          nullptr, nullptr);
        // A key deleted under the walk answers every index with an error: that ends
        // the list as surely as its end does. Other errors skip just that index.
        if (status == ERROR_NO_MORE_ITEMS || status == ERROR_KEY_DELETED) break;
        if (status != ERROR_SUCCESS) continue;

        const std::wstring childPath = path + L"\\" + std::wstring(name, nameLength);
        WalkAdapterKeys(childPath, markerValueName, visit);

        UniqueHKey child;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, childPath.c_str(), 0, KEY_READ, child.put()) != ERROR_SUCCESS) {
            continue;
        }
        if (!HasValue(child.get(), markerValueName) || !HasValue(child.get(), kEnableUlpsValueName)) {
            continue;
        }
        child.reset();
        if (!visit(childPath)) break;
    }
}

}  // namespace

void DetectUlps(AdapterTable& table, const std::wstring& keyPath, const std::wstring& markerValueName) {
    WalkAdapterKeys(keyPath, markerValueName, [&table](const std::wstring& adapterKeyPath) {
        if (ReadRegistryDword(HKEY_LOCAL_MACHINE, adapterKeyPath, kEnableUlpsValueName, 0) == 1) {
            table.UlpsOriginallyEnabled = 1;
            table.UlpsPendingDisable = 1;
        }
        return false;
    });
}

void SetUlpsOnAdapterKeys(const std::wstring& keyPath, const std::wstring& markerValueName, bool enable) {
    WalkAdapterKeys(keyPath, markerValueName, [enable](const std::wstring& adapterKeyPath) {
        WriteRegistryDword(HKEY_LOCAL_MACHINE, adapterKeyPath, kEnableUlpsValueName, enable ? 1 : 0);
        return true;
    });
}
