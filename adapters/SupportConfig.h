#pragma once
// Reads Support.cfg: decides which adapter slots are supported, fills their entries
// of the adapter table and parses their curves into the controller state.

#include <cstdint>
#include <functional>
#include <string>

#include "adapters/AdapterTable.h"
#include "adapters/IniFile.h"
#include "fan/ControllerState.h"

// Initialises the back-end of a vendor ("1002", "10DE", ...) and leaves the card's
// VBIOS identification in AdapterTable::VbiosText; false when the driver library
// cannot be used.
using InitBackendForVendorFn = std::function<bool(const std::wstring& vendorId)>;

// The file's path: the work directory followed by "\Support.cfg", exactly as given
// (an empty work directory gives "\Support.cfg", a trailing backslash a doubled one).
std::wstring SupportConfigPath(const std::wstring& workDir);

// Returns 1 when at least one slot was configured, else 0. m_bSupportFileFound tells
// a missing file (or a configured card without a skin) from a card that is not
// listed. Expects the caller to have set m_bHasDefaultCurve and m_bHasSmartCurves to
// 1, m_bSupportFileFound and m_nBackendAdapterCount to 0, and the adapter keys with
// adapterCount. An empty initBackendForVendor counts as a failing back-end.
int32_t ReadSupportConfig(ControllerState& state, AdapterTable& table, const std::wstring& path,
                          const InitBackendForVendorFn& initBackendForVendor);

// The same on a file already opened (the file was found).
int32_t ReadSupportConfig(ControllerState& state, AdapterTable& table, CIniFile& ini,
                          const InitBackendForVendorFn& initBackendForVendor);

// Vendor name of an adapter key: "AMD" for 1002, "NVIDIA" for 10DE, else "Other".
std::wstring VendorNameOfKey(const std::wstring& adapterKey);
