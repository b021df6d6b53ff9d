#pragma once
// The device tool's pattern match over hardware ids: '*' stands for any run of
// characters, '?' for one; letters match regardless of case.
#include <string>

namespace sim {

bool HardwareIdMatches(const std::string& pattern, const std::string& hardwareId);

}  // namespace sim
