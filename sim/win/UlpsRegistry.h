#pragma once
// The display driver's registry key of a simulated AMD card, with the marker
// value "AdapterDesc" and the low-power switch "EnableUlps", below
// HKLM\SYSTEM\CurrentControlSet\Control\Video.
#include <cstddef>
#include <string>

namespace sim {

std::wstring UlpsKeyPath(size_t card);
// Creates the key when absent and sets EnableUlps only when it has none, so a
// value the program changed survives. Returns EnableUlps as it now stands, or -1.
int InstallUlpsKey(size_t card, const std::string& adapterDesc, int enableUlps);
// EnableUlps as it stands, or -1 when the key or the value is absent.
int ReadUlps(size_t card);

}  // namespace sim
