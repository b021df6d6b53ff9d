#pragma once
// The smart fan: once a second both fans of every configured card follow the duty
// tables for that card's GPU temperature. And the fan-stop indicators, lit while a
// fan runs slowly enough to stop on cards with the hybrid fan-stop feature.

#include <cstdint>
#include <optional>

#include "adapters/AdapterTable.h"
#include "fan/ControllerState.h"
#include "fan/FanView.h"
#include "gpu/GpuBackend.h"

// Ticks in a row without a temperature after which a card's fans go back to
// automatic control. Until then the card keeps the duties of its last good reading,
// at most two seconds old, so one busy or failed driver call does not toss the fans
// between the curve and the driver; three seconds without any reading is too long
// to keep a fixed duty on a card that may be heating up.
constexpr int32_t kSmartFanFailuresBeforeHandBack = 3;

enum class SmartFanAction {
    SendTableDuties,     // the table's duties for the temperature read
    SendNothing,         // no reading: the card keeps what it was last sent
    HandBackToAutomatic, // fan 1 to the driver, fan 2 to its controller curve
};

struct SmartFanCardDecision {
    SmartFanAction action = SmartFanAction::SendNothing;
    int32_t failureRun = 0;  // failed reads in a row, including this tick's
    int32_t tableIndex = 0;  // the temperature held within 0..99, with SendTableDuties
};

// One card's decision for one tick, from its temperature reading (nothing when the
// read failed) and the failed reads in a row before this tick. A card handed back
// stays with the driver while its reads keep failing and is taken back by the first
// good reading.
SmartFanCardDecision DecideSmartFanCard(std::optional<int32_t> temperature, int32_t failureRunBefore);

// Timer 2. While the Smart Fan box is checked both fans count as manual (the
// readings no longer move the sliders). Once the user has unchecked it the ticks go
// on until the next APPLY, but leave the modes alone: the window then shows both fans
// automatic, and APPLY must hand them back as it shows, not fix them at whatever the
// disabled edit boxes hold. Every configured slot, in order, is served by the next
// back-end target: first each card's temperature is read, then each card gets what
// its decision says. Changes no control.
void RunSmartFanTick(ControllerState& state, const AdapterTable& table, GpuBackend& gpu, bool smartFanBoxChecked);

// The smart fan was stopped: the next start counts failures afresh.
void SmartFanStopped(ControllerState& state);

// Lit at or below 10 %, dark above.
IndicatorColour FanStopIndicator(float dutyPercent);
