/*
 * Switches ULPS off once before the first manual apply, and restores the original registry setting
 * on exit. Each sequence writes every adapter key, restarts the display device, and then waits.
 */
#include <windows.h>

#include "gpu/ulps/Ulps.h"

void DisableUlpsForApply(AdapterTable& table, const std::wstring& deviceId, const UlpsLocations& where) {
    if (!table.UlpsPendingDisable) return;
    // Cleared first, so a second call returns at once, and so on exit the two flags differ
    // (original 1, pending 0) and the restore runs.
    table.UlpsPendingDisable = 0;
    SetUlpsOnAdapterKeys(where.adapterKeyPath, where.markerValueName, false);
    RestartDisplayDevice(deviceId, where.programKeyPath);
    Sleep(2000);  // let the restarted display device settle before the first fan write
}

void RestoreUlpsOnExit(const AdapterTable& table, bool supported, const std::wstring& deviceId,
                       const UlpsLocations& where) {
    if (!supported || table.vendorName != L"AMD" || table.UlpsOriginallyEnabled == table.UlpsPendingDisable) {
        return;
    }
    SetUlpsOnAdapterKeys(where.adapterKeyPath, where.markerValueName, table.UlpsOriginallyEnabled != 0);
    RestartDisplayDevice(deviceId, where.programKeyPath);
    Sleep(500);
    RefreshDisplay();
}
