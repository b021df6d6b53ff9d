#pragma once
// The process's own arguments, split the Windows way and without wildcard
// expansion (the device tool's pattern "*DEV_67DF*" must reach it as typed).
#include <string>
#include <vector>

namespace sim {

std::vector<std::string> ProcessArguments();

}  // namespace sim
