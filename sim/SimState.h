#pragma once
// What the simulated cards remember between library calls, in whichever process
// the call came from: chip registers, fan speeds, temperatures, fan 1's driver
// setting, device restarts. Kept as text in the state file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct CardState {
    std::string identity;  // the scenario card this state belongs to
    std::array<uint8_t, 256> bank{};
    bool fan1Manual = false;
    int fan1Percent = 0;   // the fixed level while manual
    double fan1Rpm = 0.0;
    double fan2Rpm = 0.0;
    double gpuTemperature = 25.0;
    double boardTemperature = 25.0;
    // Pinned readings: the setting text last seen and when it appeared (sim seconds).
    std::string gpuSetting = "model";
    double gpuSettingSince = 0.0;
    std::string boardSetting = "model";
    double boardSettingSince = 0.0;
    uint32_t restarts = 0;
    int64_t restartingUntilMs = 0;  // wall clock; the device is away until then
    int ulps = -1;                  // EnableUlps as the driver last read it; -1 unknown
};

struct SimState {
    int64_t wallMs = 0;        // wall clock of the last advance
    double simSeconds = 0.0;   // simulated time since power-on
    uint64_t seed = 0;         // the scenario seed the generator was started from
    uint64_t rng = 0;
    std::vector<CardState> cards;
};

std::string SerializeState(const SimState& state);
// False when the text is not a state file of this format (the caller powers on afresh).
bool ParseState(const std::string& text, SimState* state);

}  // namespace sim
