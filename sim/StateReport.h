#pragma once
// The state tool's picture of the machine: per card its temperatures, both fans'
// duty, speed and mode, the controller's curve and the device's restart count.
#include <cstdint>
#include <string>

#include "sim/Simulation.h"

namespace sim {

std::string FormatStateReport(const Simulation& simulation, int64_t nowMs);

}  // namespace sim
