#pragma once
// The simulated machine for one library call: the scenario as read now and the
// state as left by the last call, advanced to the present. Driver libraries and
// the device tool call these operations in the hardware's own terms; record
// layouts and statuses are theirs.
#include <cstdint>
#include <vector>

#include "sim/FanControllerChip.h"
#include "sim/Scenario.h"
#include "sim/SimState.h"
#include "sim/ThermalModel.h"

namespace sim {

enum class I2cOutcome { Ok, NoDevice, BusError };

class Simulation {
public:
    // Matches the state's cards to the scenario's: a card whose identity changed, or
    // that is new, is powered on afresh; state of removed cards is dropped. A state
    // never advanced (wallMs 0) starts at nowMs.
    Simulation(const Scenario& scenario, SimState* state, int64_t nowMs);

    // Runs the models for the wall-clock time since the last advance.
    void AdvanceTo(int64_t nowMs);

    const Scenario& GetScenario() const { return scenario_; }
    size_t CardCount() const { return scenario_.cards.size(); }
    const CardScenario& Config(size_t card) const { return scenario_.cards[card]; }
    const CardState& State(size_t card) const { return state_->cards[card]; }
    // Cards a driver library sees, in its enumeration order.
    std::vector<size_t> CardsOf(DriverKind driver) const;

    // A card in the middle of a device restart does not answer.
    bool Restarting(size_t card, int64_t nowMs) const;
    void BeginRestart(size_t card, int64_t nowMs, int durationMs);
    // The driver comes back: fan 1 under its own control, ULPS read anew
    // (-1 when not known); the chip keeps its registers.
    void FinishRestart(size_t card, int ulps);
    void SetUlps(size_t card, int ulps);

    double GpuTemperature(size_t card) const { return state_->cards[card].gpuTemperature; }
    double BoardTemperature(size_t card) const { return state_->cards[card].boardTemperature; }

    // Fan 1, driven by the driver: its own curve against the GPU temperature until
    // a program fixes a level.
    int Fan1Percent(size_t card) const;
    bool Fan1Manual(size_t card) const { return state_->cards[card].fan1Manual; }
    void SetFan1Percent(size_t card, int percent);
    void SetFan1Default(size_t card);
    double Fan1Rpm(size_t card) const { return state_->cards[card].fan1Rpm; }
    double Fan2Rpm(size_t card) const { return state_->cards[card].fan2Rpm; }

    // One byte to or from the fan controller at device address byte `address`.
    // Failures: no chip on the card or a wrong address (NoDevice), or the
    // scenario's random bus errors (BusError).
    I2cOutcome I2cRead(size_t card, uint8_t address, uint8_t reg, uint8_t* value);
    I2cOutcome I2cWrite(size_t card, uint8_t address, uint8_t reg, uint8_t value);
    FanControllerChip Chip(size_t card) const;

    // The driver's fan-1 curve.
    static int DriverFan1Percent(double gpuTemperature);

private:
    void PowerOn(size_t card);
    void Step(double seconds);
    void StepCard(size_t card, double seconds);
    void ApplySettings(size_t card);
    ThermalParams Thermal(size_t card) const;
    bool RandomFailure();

    Scenario scenario_;
    SimState* state_;
};

}  // namespace sim
