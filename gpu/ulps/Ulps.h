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
