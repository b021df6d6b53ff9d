#pragma once
// Takes named exports out of a loaded module's export table, so GetProcAddress
// finds nothing for them: how the simulated library lacks an entry point.
#include <windows.h>

#include <set>
#include <string>

namespace sim {

// Names compare without regard to case; `names` holds lower-case names. Returns
// how many exports were removed.
int RemoveExports(HMODULE module, const std::set<std::string>& names);

}  // namespace sim
