/*
 * Runs the smart fan for one tick. The supported slots are collected in slot order, and every
 * card's temperature is read first. Then each card's DecideSmartFanCard result either sends its
 * duty-table entries, hands the fans back, or sends nothing. The per-slot failure counters in
 * ControllerState carry over between ticks, and SmartFanStopped clears them. FanStopIndicator
 * holds the threshold the monitoring readouts use.
 */
#include "fan/SmartFan.h"

#include <algorithm>
#include <vector>

#include "gpu/fancontroller/ControllerRegisters.h"

namespace {

constexpr float kFanStopThresholdPercent = 10.0f;

struct ServedCard {
    size_t slot;
    int32_t target;  // back-end target k: the k-th configured slot
    std::optional<int32_t> temperature;
};

std::vector<ServedCard> ConfiguredCards(const AdapterTable& table)
{
    std::vector<ServedCard> cards;
    const int32_t slots = std::clamp(table.adapterCount, 0, kMaxAdapterSlots);
    for (int32_t slot = 0; slot < slots; ++slot) {
        if (table.supported[static_cast<size_t>(slot)] != 0) {
            // A card's target is its index among the supported slots. With slots 0 and 2
            // supported, slot 2 gets target 1.
            cards.push_back(ServedCard{static_cast<size_t>(slot), static_cast<int32_t>(cards.size()), std::nullopt});
        }
    }
    return cards;
}

} // namespace

SmartFanCardDecision DecideSmartFanCard(std::optional<int32_t> temperature, int32_t failureRunBefore)
{
    SmartFanCardDecision decision;
    if (temperature) {
        decision.action = SmartFanAction::SendTableDuties;
        decision.failureRun = 0;
        // The temperature is clamped to an index of 0..99, so -5 uses entry 0 and 120 uses entry
        // 99.
        decision.tableIndex = std::clamp(*temperature, 0, 99);
        return decision;
    }
    // The run stops counting once the card is handed back, so it is handed back once.
    const int32_t before = std::clamp(failureRunBefore, 0, kSmartFanFailuresBeforeHandBack);
    // Trace from 0 with failed reads: the run goes 0→1 with SendNothing, 1→2 with SendNothing, 2→3
    // with HandBackToAutomatic, then stays at 3 with SendNothing. A good reading resets it to 0.
    decision.failureRun = std::min(before + 1, kSmartFanFailuresBeforeHandBack);
    decision.action = before + 1 == kSmartFanFailuresBeforeHandBack ? SmartFanAction::HandBackToAutomatic
                                                                    : SmartFanAction::SendNothing;
    return decision;
}

void RunSmartFanTick(ControllerState& state, const AdapterTable& table, GpuBackend& gpu, bool smartFanBoxChecked)
{
    if (smartFanBoxChecked) {
        state.m_bFan1Auto = 0;
        state.m_bFan2Auto = 0;
    }
    if (table.vendorName != L"AMD" && table.vendorName != L"NVIDIA") {
        return;
    }

    std::vector<ServedCard> cards = ConfiguredCards(table);
    for (ServedCard& card : cards) {
        card.temperature = gpu.ReadTargetTemperature(table, card.target);
    }
    for (const ServedCard& card : cards) {
        // The counter is indexed by slot, not by target, so it follows the same card from tick to
        // tick.
        int32_t& failures = state.m_nSmartFanReadFailures[card.slot];
        const SmartFanCardDecision decision = DecideSmartFanCard(card.temperature, failures);
        failures = decision.failureRun;
        const GpuTarget target = gpu.BackendTarget(table, card.target);
        switch (decision.action) {
        case SmartFanAction::SendTableDuties: {
            const auto& tables = state.m_dutyTable[card.slot];
            const auto t = static_cast<size_t>(decision.tableIndex);
            gpu.SetFan1Duty(table, target, tables[0][t]);
            gpu.WriteFan2Duty(table, target, tables[1][t]);
            // Each fan gets entry t of its own table, and fan 2's mode register is written as
            // manual on every tick that sends duties.
            gpu.WriteControllerByte(table, target, kRegFan2Mode, kFan2ModeManual);
            break;
        }
        case SmartFanAction::HandBackToAutomatic:
            gpu.SetFan1Automatic(table, target);
            gpu.WriteControllerByte(table, target, kRegFan2Mode, kFan2ModeAutomatic);
            break;
        case SmartFanAction::SendNothing:
            break;
        }
    }
}

void SmartFanStopped(ControllerState& state)
{
    state.m_nSmartFanReadFailures.fill(0);
}

IndicatorColour FanStopIndicator(float dutyPercent)
{
    // Exactly 10 % still counts as lit.
    return dutyPercent > kFanStopThresholdPercent ? IndicatorColour::Dark : IndicatorColour::Lit;
}
