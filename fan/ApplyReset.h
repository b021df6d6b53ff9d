#pragma once
// APPLY and RESET: the two commands that send the user's choices to the card, as
// sequences of back-end operations. The waits and the AMD low-power-state switch are
// handed in, so the sequences run the same against the real drivers and in tests.

#include <cstdint>
#include <functional>

#include "adapters/AdapterTable.h"
#include "fan/ControllerState.h"
#include "fan/FanView.h"
#include "gpu/GpuBackend.h"

struct FanCommandSeams {
    // Runs on an AMD card before the first fan command while table.UlpsPendingDisable
    // is set; it must clear that flag (the low-power-state switch does).
    std::function<void()> disableUlps;
    // Blocks for the given milliseconds (fan 2's settling time after each automatic
    // write).
    std::function<void(uint32_t)> sleepMs;
};

// APPLY. Confirms typed duties first (as Enter does). With the Smart Fan box checked
// both fans become manual and the smart-fan timer starts; otherwise the timer stops
// and every back-end target gets fan 1 automatic or at edit box 1's duty, and fan 2
// back to its controller curve (100 ms per target) or at edit box 2's duty
// (translated on NVIDIA). APPLY ends inactive; RESET stays active while a fan is
// manual or the smart fan was ever applied. Nothing reaches a card whose back-end
// never initialised.
ViewUpdate ApplyFanSettings(ControllerState& state, const AdapterTable& table, const ControlsSnapshot& controls,
                            GpuBackend& gpu, const FanCommandSeams& seams);

// RESET. Stops the smart fan, unchecks its box, makes both fans automatic, hands fan
// 1 of every target to the driver, writes each slot's start-up controller curve back
// and puts fan 2 on it. APPLY and RESET end inactive.
ViewUpdate ResetFanControl(ControllerState& state, const AdapterTable& table, const ControlsSnapshot& controls,
                           GpuBackend& gpu);

// Whether commands may be sent: the card was found supported and its driver library
// came up.
bool CardReachable(const ControllerState& state);
