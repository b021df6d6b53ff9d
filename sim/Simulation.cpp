/*
 * Advances the simulated cards held in a SimState through time and answers driver-level requests
 * made of them. The constructor reconciles the stored state with the scenario, powering on new or
 * changed cards, then applies each card's pinned temperature settings. AdvanceTo turns elapsed
 * wall time into simulated seconds and runs short steps, each updating a card's fans, then its
 * thermal model, then its fan controller chip. The chip keeps nothing itself: every use rebuilds
 * it from the card's saved register bank, and any change is stored back into that bank.
 */
#include "sim/Simulation.h"

#include <algorithm>
#include <cmath>

#include "sim/FanModel.h"

namespace sim {

namespace {
// AdvanceTo splits simulated time into steps no longer than this; only the last step of an advance
// can be shorter.
constexpr double kStepSeconds = 0.1;
// A state left alone for longer than this is advanced by this much: the models
// have long settled by then.
constexpr double kLongestAdvanceSeconds = 1800.0;
// A fresh card has been running a while: it starts from its settled readings.
constexpr double kPowerOnSettleSeconds = 300.0;

uint64_t SeedGenerator(uint64_t seed)
{
    // Never zero: xorshift would stay there.
    return seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
}
}  // namespace

Simulation::Simulation(const Scenario& scenario, SimState* state, int64_t nowMs)
    : scenario_(scenario), state_(state)
{
    // A wallMs of zero marks a state that has never been advanced, so it starts from the current
    // time; the generator is reseeded when it is unset or the scenario seed differs.
    if (state_->wallMs == 0) {
        state_->wallMs = nowMs;
    }
    if (state_->rng == 0 || state_->seed != scenario_.seed) {
        state_->seed = scenario_.seed;
        state_->rng = SeedGenerator(scenario_.seed);
    }
    // Cards the scenario no longer lists are dropped from the end, cards it adds are appended and
    // powered on, and a card whose identity differs from the scenario card at its index is reset
    // and powered on.
    state_->cards.resize(std::min(state_->cards.size(), scenario_.cards.size()));
    for (size_t i = 0; i < scenario_.cards.size(); ++i) {
        if (i >= state_->cards.size()) {
            state_->cards.emplace_back();
            PowerOn(i);
        } else if (state_->cards[i].identity != scenario_.cards[i].Identity()) {
            state_->cards[i] = CardState{};
            PowerOn(i);
        }
        // Settings are applied on every construction, so an edited temperature setting takes
        // effect before the call is served.
        ApplySettings(i);
    }
}

void Simulation::PowerOn(size_t card)
{
    CardState& c = state_->cards[card];
    const CardScenario& cfg = scenario_.cards[card];
    c.identity = cfg.Identity();
    c.bank = FanControllerChip(cfg.powerOnCurve).Bank();
    c.gpuTemperature = scenario_.ambient;
    c.boardTemperature = scenario_.ambient;
    c.gpuSetting = "model";
    c.boardSetting = "model";
    // The card settles over 300 one-second steps without simSeconds being advanced, so a power-on
    // leaves the machine clock unchanged.
    for (double t = 0.0; t < kPowerOnSettleSeconds; t += 1.0) {
        StepCard(card, 1.0);
    }
}

void Simulation::ApplySettings(size_t card)
{
    CardState& c = state_->cards[card];
    const CardScenario& cfg = scenario_.cards[card];
    // A new setting text restarts its clock at the current simulated time, so a ramp begins from
    // its start value when it first appears.
    if (c.gpuSetting != cfg.gpuTemperature.text) {
        c.gpuSetting = cfg.gpuTemperature.text;
        c.gpuSettingSince = state_->simSeconds;
    }
    if (c.boardSetting != cfg.boardTemperature.text) {
        c.boardSetting = cfg.boardTemperature.text;
        c.boardSettingSince = state_->simSeconds;
    }
    if (cfg.gpuTemperature.kind != TemperatureSetting::Kind::Model) {
        c.gpuTemperature = cfg.gpuTemperature.ValueAt(state_->simSeconds - c.gpuSettingSince);
    }
    if (cfg.boardTemperature.kind != TemperatureSetting::Kind::Model) {
        c.boardTemperature = cfg.boardTemperature.ValueAt(state_->simSeconds - c.boardSettingSince);
    }
    // The chip measures what the board is at now.
    FanControllerChip chip = Chip(card);
    // Feeding the readings to the chip here keeps the bank in line with any pinned temperature
    // before the next I2C read.
    chip.MeasureBoardTemperature(c.boardTemperature);
    chip.MeasureFanRpm(c.fan2Rpm);
    c.bank = chip.Bank();
}

ThermalParams Simulation::Thermal(size_t) const
{
    ThermalParams params;
    params.ambient = scenario_.ambient;
    return params;
}

void Simulation::AdvanceTo(int64_t nowMs)
{
    // Elapsed time is taken before wallMs is updated, and wallMs never moves backward, so a clock
    // that goes back runs no step and keeps the later reference.
    const int64_t elapsedMs = nowMs - state_->wallMs;
    state_->wallMs = std::max(state_->wallMs, nowMs);
    if (elapsedMs <= 0) {
        return;
    }
    // For example, 2500 ms at a timeScale of 2 gives 5 simulated seconds, run as 50 steps of 0.1
    // s; a gap of hours is cut to 1800 s.
    double seconds = std::min(static_cast<double>(elapsedMs) / 1000.0 * scenario_.timeScale,
                              kLongestAdvanceSeconds);
    while (seconds > 0.0) {
        const double step = std::min(seconds, kStepSeconds);
        Step(step);
        seconds -= step;
    }
}

void Simulation::Step(double seconds)
{
    state_->simSeconds += seconds;
    for (size_t i = 0; i < state_->cards.size(); ++i) {
        StepCard(i, seconds);
    }
}

void Simulation::StepCard(size_t card, double seconds)
{
    CardState& c = state_->cards[card];
    const CardScenario& cfg = scenario_.cards[card];
    FanControllerChip chip = Chip(card);

    const double fan1Duty = Fan1Percent(card) / 100.0;
    // Without a chip fan 2 gets no drive; otherwise the chip's 0 to 255 output is scaled to a 0 to
    // 1 duty.
    const double fan2Duty = cfg.chipPresent ? chip.OutputDuty() / 255.0 : 0.0;
    FanModel fan1(cfg.fan1, c.fan1Rpm);
    FanModel fan2(cfg.fan2, c.fan2Rpm);
    fan1.Advance(fan1Duty, seconds);
    fan2.Advance(fan2Duty, seconds);
    c.fan1Rpm = fan1.Rpm();
    c.fan2Rpm = fan2.Rpm();

    ThermalModel thermal(Thermal(card), c.gpuTemperature, c.boardTemperature);
    ThermalInputs in;
    in.loadPercent = cfg.loadPercent;
    // The thermal model sees fan speeds as fractions of each fan's maximum, using the rpm just
    // advanced in this step.
    in.fan1Speed = c.fan1Rpm / cfg.fan1.maxRpm;
    in.fan2Speed = c.fan2Rpm / cfg.fan2.maxRpm;
    thermal.Advance(in, seconds);
    c.gpuTemperature = thermal.Gpu();
    c.boardTemperature = thermal.Board();
    // Pinned readings override the model after it runs; since they are stored in the card state,
    // the model starts its next step from the pinned value.
    if (cfg.gpuTemperature.kind != TemperatureSetting::Kind::Model) {
        c.gpuTemperature = cfg.gpuTemperature.ValueAt(state_->simSeconds - c.gpuSettingSince);
    }
    if (cfg.boardTemperature.kind != TemperatureSetting::Kind::Model) {
        c.boardTemperature = cfg.boardTemperature.ValueAt(state_->simSeconds - c.boardSettingSince);
    }

    chip.MeasureBoardTemperature(c.boardTemperature);
    chip.MeasureFanRpm(c.fan2Rpm);
    c.bank = chip.Bank();
}

std::vector<size_t> Simulation::CardsOf(DriverKind driver) const
{
    std::vector<size_t> cards;
    for (size_t i = 0; i < scenario_.cards.size(); ++i) {
        // Indexes come out in scenario order, which is also the order the cards' state is kept in.
        if (scenario_.cards[i].driver == driver) {
            cards.push_back(i);
        }
    }
    return cards;
}

bool Simulation::Restarting(size_t card, int64_t nowMs) const
{
    return nowMs < state_->cards[card].restartingUntilMs;
}

void Simulation::BeginRestart(size_t card, int64_t nowMs, int durationMs)
{
    // A negative duration counts as zero, so the card is not reported as restarting even at nowMs.
    state_->cards[card].restartingUntilMs = nowMs + std::max(durationMs, 0);
}

void Simulation::FinishRestart(size_t card, int ulps)
{
    CardState& c = state_->cards[card];
    // Finishing clears the deadline, counts the restart, hands fan 1 back to the driver curve and
    // records the EnableUlps value passed in.
    c.restartingUntilMs = 0;
    c.restarts += 1;
    c.fan1Manual = false;
    c.fan1Percent = 0;
    c.ulps = ulps;
}

void Simulation::SetUlps(size_t card, int ulps)
{
    state_->cards[card].ulps = ulps;
}

int Simulation::DriverFan1Percent(double gpuTemperature)
{
    // 30 % up to 40 C, full speed from 85 C.
    const double percent = 30.0 + (gpuTemperature - 40.0) * 70.0 / 45.0;
    // For example, 62.5 C gives 30 + 22.5 × 70 / 45 = 65 %; the result is clamped to 30 to 100 and
    // rounded.
    return static_cast<int>(std::lround(std::clamp(percent, 30.0, 100.0)));
}

int Simulation::Fan1Percent(size_t card) const
{
    const CardState& c = state_->cards[card];
    return c.fan1Manual ? c.fan1Percent : DriverFan1Percent(c.gpuTemperature);
}

void Simulation::SetFan1Percent(size_t card, int percent)
{
    CardState& c = state_->cards[card];
    c.fan1Manual = true;
    // The fixed level is clamped, so 150 stores 100 and -5 stores 0.
    c.fan1Percent = std::clamp(percent, 0, 100);
}

void Simulation::SetFan1Default(size_t card)
{
    CardState& c = state_->cards[card];
    c.fan1Manual = false;
    c.fan1Percent = 0;
}

FanControllerChip Simulation::Chip(size_t card) const
{
    // A fresh chip loaded from the saved bank; changes made to it last only if the caller stores
    // its Bank() back into the card state.
    FanControllerChip chip;
    chip.LoadBank(state_->cards[card].bank);
    return chip;
}

bool Simulation::RandomFailure()
{
    const double p = scenario_.faults.i2cFailProbability;
    // Probabilities at or beyond either end decide without drawing, so the generator state moves
    // only when the outcome is uncertain.
    if (p <= 0.0) {
        return false;
    }
    if (p >= 1.0) {
        return true;
    }
    // xorshift64*
    uint64_t x = state_->rng;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    state_->rng = x;
    const uint64_t r = x * 0x2545F4914F6CDD1Dull;
    // r >> 11 keeps 53 bits, and dividing by 2 to the 53rd gives a value in [0, 1) that is
    // compared with the probability.
    return static_cast<double>(r >> 11) / 9007199254740992.0 < p;
}

I2cOutcome Simulation::I2cRead(size_t card, uint8_t address, uint8_t reg, uint8_t* value)
{
    // The presence and address checks come before the random failure, so a missing device always
    // answers NoDevice and draws nothing from the generator.
    if (!scenario_.cards[card].chipPresent || address != kFanControllerAddress) {
        return I2cOutcome::NoDevice;
    }
    if (RandomFailure()) {
        return I2cOutcome::BusError;
    }
    *value = Chip(card).Read(reg);
    return I2cOutcome::Ok;
}

I2cOutcome Simulation::I2cWrite(size_t card, uint8_t address, uint8_t reg, uint8_t value)
{
    if (!scenario_.cards[card].chipPresent || address != kFanControllerAddress) {
        return I2cOutcome::NoDevice;
    }
    if (RandomFailure()) {
        return I2cOutcome::BusError;
    }
    FanControllerChip chip = Chip(card);
    chip.Write(reg, value);
    state_->cards[card].bank = chip.Bank();
    return I2cOutcome::Ok;
}

}  // namespace sim
