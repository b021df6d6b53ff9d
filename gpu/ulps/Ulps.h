#pragma once
// The AMD ultra-low-power state (ULPS) switch: the walks over the display-adapter keys
// that find and set "EnableUlps", the device restart through the work directory's
// device tool, and the display refresh that follows it. All registry paths are below
// HKEY_LOCAL_MACHINE.

#include <string>

#include "adapters/AdapterTable.h"

inline const std::wstring kVideoKeyPath = L"SYSTEM\\CurrentControlSet\\Control\\Video";
inline const std::wstring kAdapterMarkerValueName = L"AdapterDesc";
inline const std::wstring kEnableUlpsValueName = L"EnableUlps";
inline const std::wstring kProgramKeyPath = L"SOFTWARE\\Vantrel\\ZEVOvuZizorev";
inline const std::wstring kWorkDirValueName = L"WorkDir";

// Sets table.UlpsOriginallyEnabled and table.UlpsPendingDisable when a marked adapter
// key below keyPath has EnableUlps = 1. At each level only the first subkey holding both
// the marker and EnableUlps is examined; the walk descends before examining a subkey.
// It only ever sets the flags.
void DetectUlps(AdapterTable& table, const std::wstring& keyPath, const std::wstring& markerValueName);

// Writes EnableUlps = 1 or 0 on every subkey below keyPath, at any depth, that holds
// both the marker and EnableUlps.
void SetUlpsOnAdapterKeys(const std::wstring& keyPath, const std::wstring& markerValueName, bool enable);

// "restart *DEV_<deviceId>*": the device tool's request to restart the devices whose
// hardware id carries that PCI device id.
std::wstring DeviceRestartParameters(const std::wstring& deviceId);

// True for a PCI device id of exactly four hex digits. Anything else (an empty field
// would make the pattern match every device) is never handed to the tool.
bool IsRestartableDeviceId(const std::wstring& deviceId);

// True for a work directory given as an absolute path: a drive letter with its root
// ("C:\Program Files\...") or a UNC path ("\\server\share\..."). Empty, relative
// ("tools"), drive-relative ("C:tools") and root-relative ("\tools") paths are not.
bool IsAbsoluteWorkDir(const std::wstring& workDir);

// The device tool in workDir: "devcon64.exe" for a 32-bit process on 64-bit Windows,
// otherwise "devcon86.exe".
std::wstring DeviceToolPath(const std::wstring& workDir, bool runningUnderWow64);

// Whether this 32-bit process runs on 64-bit Windows (false when the system cannot say).
bool IsRunningUnderWow64();

// Runs the work directory's device tool, hidden, to restart the display device with the
// given PCI device id, and waits for it to end without a time limit. The work directory
// is "WorkDir" of HKLM\programKeyPath. Returns false, at once and without any message,
// when the tool could not be started (no work directory, one that is not an absolute
// path, no tool, bad device id).
bool RestartDisplayDevice(const std::wstring& deviceId, const std::wstring& programKeyPath = kProgramKeyPath);

struct DisplayRefreshOutcome {
    bool desktopObjectUsed = false;  // the shell's Active Desktop object was available
    bool modeReapplied = false;      // the current display mode was read and set again
};

// Re-applies the current display mode and, through the shell's Active Desktop object when
// it exists, the desktop wallpaper as it was.
DisplayRefreshOutcome RefreshDisplay();

// Where the two sequences below look; the defaults are the system's own locations.
struct UlpsLocations {
    std::wstring adapterKeyPath = kVideoKeyPath;
    std::wstring markerValueName = kAdapterMarkerValueName;
    std::wstring programKeyPath = kProgramKeyPath;
};

// Before the first manual Apply on an AMD card: when ULPS is still pending, switches it
// off on every adapter key, restarts the display device and lets it settle (2000 ms).
// `deviceId` is the selected adapter's device id (m_strDeviceId[m_nSelectedAdapter]).
void DisableUlpsForApply(AdapterTable& table, const std::wstring& deviceId,
                         const UlpsLocations& where = UlpsLocations());

// On CLOSE and the tray icon's Close: when the card was supported (`supported` is
// m_bSupported), the vendor is "AMD" and ULPS was changed, writes the original setting
// back, restarts the display device, waits 500 ms and refreshes the display.
void RestoreUlpsOnExit(const AdapterTable& table, bool supported, const std::wstring& deviceId,
                       const UlpsLocations& where = UlpsLocations());
