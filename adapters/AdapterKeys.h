#pragma once
// Turns the device identifiers that the adapter listing stored in the controller
// state into adapter keys: vendor, device, subsystem and subsystem vendor, four
// characters each, joined by "_" (PCI\VEN_10DE&DEV_1B80&SUBSYS_11AA10DE&... gives
// 10DE_1B80_11AA_10DE).

#include <string>

#include "adapters/AdapterTable.h"
#include "fan/ControllerState.h"

// The key of one identifier: the four characters at positions 8, 17, 29 and 33, each
// clamped to what the identifier holds (a short identifier gives short or empty
// fields, never an error).
std::wstring MakeAdapterKey(const std::wstring& deviceIdentifier);

// The device field of a key: its characters at positions 5..8, clamped.
std::wstring DeviceFieldOfKey(const std::wstring& adapterKey);

// Replaces the identifiers in m_strAdapterKey from slot 0 on by their keys and fills
// m_strDeviceId, up to the first empty slot and at most kMaxAdapterSlots; sets
// adapterCount to the number of slots keyed.
void BuildAdapterKeys(ControllerState& state, AdapterTable& table);
