/*
 * GpuBackend routes each vendor-neutral fan and temperature call to the AMD or NVIDIA back-end,
 * chosen by comparing table.vendorName, and turns a loop index k into a GpuTarget for that
 * back-end. The fan-controller curve work uses the ControllerState the caller passes in. ReadCurve
 * fills curves through retried single-byte reads, and WriteCurve sends eight byte writes.
 * CaptureControllerCurves has to run before RestoreFanControl: until it marks the curves captured,
 * HandBackCurve returns nothing and the hand-back writes no curve.
 */
#include "gpu/GpuBackend.h"

#include <algorithm>

#include "adapters/TextHelpers.h"
#include "gpu/fancontroller/ControllerRegisters.h"
#include "gpu/fancontroller/DutyConversion.h"
#include "gpu/nvidia/NvDutyTranslation.h"

namespace {

// A negative adapterCount gives 0 slots. A count above kMaxAdapterSlots is cut to that limit, so
// the loops below never index supported past its end.
int32_t SlotCount(const AdapterTable& table)
{
    return std::clamp(table.adapterCount, 0, kMaxAdapterSlots);
}

// Calls visit(slot, k) for each supported slot in order, k counting them from 0: the
// slot whose card back-end target k addresses.
template <class Visit>
void ForEachSupportedSlot(const AdapterTable& table, Visit visit)
{
    // k counts only supported slots. For example, supported = {1, 0, 1} calls visit(0, 0) and then
    // visit(2, 1).
    int32_t k = 0;
    for (int32_t slot = 0; slot < SlotCount(table); ++slot) {
        if (table.supported[static_cast<size_t>(slot)] != 0) {
            visit(static_cast<size_t>(slot), k);
            ++k;
        }
    }
}

} // namespace

// loader_ is declared before amd_ and nvidia_, so it is already set when *loader_ is passed to
// them. Declaring it after them would hand the back-ends a reference through a null pointer.
GpuBackend::GpuBackend(std::unique_ptr<DriverLibraryLoader> loader, AmdBackend::CrossfireHook onCrossfireActive)
    : loader_(std::move(loader)), amd_(*loader_, std::move(onCrossfireActive)), nvidia_(*loader_)
{
}

// The comparison is exact on the wide string, so a lowercase "10de" falls through and returns true
// without initialising anything.
bool GpuBackend::InitBackendForVendor(const std::wstring& vendorId, AdapterTable& table)
{
    if (vendorId == L"1002") {
        return amd_.InitAmdBackend(table);
    }
    if (vendorId == L"10DE") {
        return nvidia_.InitNvidiaBackend(table);
    }
    return true;
}

bool GpuBackend::InitAmdBackend(AdapterTable& table)
{
    return amd_.InitAmdBackend(table);
}

bool GpuBackend::InitNvidiaBackend(AdapterTable& table)
{
    return nvidia_.InitNvidiaBackend(table);
}

void GpuBackend::InitNvDutyTranslation(AdapterTable& table)
{
    table.NvDutyTranslationTable = BuildNvDutyTranslation();
}

void GpuBackend::ShutdownAmdBackend()
{
    amd_.ShutdownAmdBackend();
}

// On AMD the target is valid whatever activeAdapterIndex holds. On NVIDIA it is valid only when a
// first GPU handle exists.
GpuTarget GpuBackend::ReadingTarget(const AdapterTable& table) const
{
    GpuTarget target;
    if (IsAmd(table)) {
        target.valid = true;
        target.adlAdapterIndex = amd_.State().activeAdapterIndex;
    } else if (IsNvidia(table)) {
        target.nvGpu = nvidia_.HandleAt(0);
        target.valid = target.nvGpu != nullptr;
    }
    return target;
}

// On AMD, cards[0] is never used, because k = 0 takes the active adapter instead. With two entries
// in cardAdapterIndex, k = 0 gives the active adapter, k = 1 gives cards[1], and k = 2 gives an
// invalid target.
GpuTarget GpuBackend::BackendTarget(const AdapterTable& table, int32_t k) const
{
    GpuTarget target;
    if (k < 0) {
        return target;
    }
    if (IsAmd(table)) {
        const auto& cards = amd_.State().cardAdapterIndex;
        if (k == 0) {
            target.valid = true;
            target.adlAdapterIndex = amd_.State().activeAdapterIndex;
        } else if (static_cast<size_t>(k) < cards.size()) {
            target.valid = true;
            target.adlAdapterIndex = cards[static_cast<size_t>(k)];
        }
    } else if (IsNvidia(table)) {
        target.nvGpu = nvidia_.HandleAt(k);
        target.valid = target.nvGpu != nullptr;
    }
    return target;
}

std::wstring GpuBackend::ReadGpuTemperatureText(const AdapterTable& table, int32_t gpuIndex)
{
    if (IsAmd(table)) {
        return amd_.ReadGpuTemperatureText();
    }
    if (IsNvidia(table)) {
        return nvidia_.ReadGpuTemperatureText(gpuIndex);
    }
    return std::wstring();
}

// AMD maps k through BackendTarget, while NVIDIA passes k straight to the back-end as its GPU
// index.
std::optional<int32_t> GpuBackend::ReadTargetTemperature(const AdapterTable& table, int32_t k)
{
    if (IsAmd(table)) {
        const GpuTarget target = BackendTarget(table, k);
        if (!target.valid) {
            return std::nullopt;
        }
        return amd_.ReadGpuTemperatureValue(target.adlAdapterIndex);
    }
    if (IsNvidia(table)) {
        // A sensor below zero keeps its sign, as the AMD reading does.
        const std::wstring text = nvidia_.ReadGpuTemperatureText(k);
        if (text.empty()) {
            return std::nullopt;
        }
        return LenientToInt(text);
    }
    return std::nullopt;
}

std::wstring GpuBackend::ReadFan1DutyText(const AdapterTable& table)
{
    if (IsAmd(table)) {
        return amd_.ReadFan1DutyText();
    }
    if (IsNvidia(table)) {
        return nvidia_.ReadFan1DutyText();
    }
    return std::wstring();
}

NvCoolerReading GpuBackend::ReadCoolerSettings()
{
    return nvidia_.ReadCoolerSettings();
}

int32_t GpuBackend::ReadFan1Duty()
{
    return amd_.ReadFan1Duty();
}

// An invalid target returns before clamping. AMD returns 0 even when the driver call fails, so
// only NVIDIA reports a status.
int32_t GpuBackend::SetFan1Duty(const AdapterTable& table, const GpuTarget& target, int32_t percent)
{
    if (!target.valid) {
        return 0;
    }
    const int32_t accepted = ClampFan1Percent(percent);
    if (IsAmd(table)) {
        amd_.SetFan1Duty(target.adlAdapterIndex, accepted);
    } else if (IsNvidia(table)) {
        return nvidia_.SetFan1Duty(target.nvGpu, accepted);
    }
    return 0;
}

int32_t GpuBackend::SetFan1Automatic(const AdapterTable& table, const GpuTarget& target)
{
    if (!target.valid) {
        return 0;
    }
    if (IsAmd(table)) {
        amd_.SetFan1Automatic(target.adlAdapterIndex);
    } else if (IsNvidia(table)) {
        return nvidia_.SetFan1Automatic(target.nvGpu);
    }
    return 0;
}

uint8_t GpuBackend::ReadControllerByte(const AdapterTable& table, const GpuTarget& target, uint8_t reg)
{
    return TryReadControllerByte(table, target, reg).value_or(0);
}

std::optional<uint8_t> GpuBackend::TryReadControllerByte(const AdapterTable& table, const GpuTarget& target,
                                                         uint8_t reg)
{
    if (!target.valid) {
        return std::nullopt;
    }
    if (IsAmd(table)) {
        return amd_.TryReadControllerByte(target.adlAdapterIndex, reg);
    }
    if (IsNvidia(table)) {
        return nvidia_.TryReadControllerByte(target.nvGpu, reg);
    }
    return std::nullopt;
}

int32_t GpuBackend::WriteControllerByte(const AdapterTable& table, const GpuTarget& target, uint8_t reg,
                                        uint8_t value)
{
    if (!target.valid) {
        return 0;
    }
    if (IsAmd(table)) {
        amd_.WriteControllerByte(target.adlAdapterIndex, reg, value);
    } else if (IsNvidia(table)) {
        return nvidia_.WriteControllerByte(target.nvGpu, reg, value);
    }
    return 0;
}

int32_t GpuBackend::WriteFan2Duty(const AdapterTable& table, const GpuTarget& target, int32_t duty)
{
    return WriteControllerByte(table, target, kRegFan2Duty, ClampControllerByte(duty));
}

// Every one of the eight registers is still read after one fails, so the curve holds each byte
// that did answer. Only the return value records that a failure happened.
bool GpuBackend::ReadCurve(const AdapterTable& table, const GpuTarget& target, ControllerCurve& curve)
{
    bool complete = true;
    const auto read = [&](uint8_t reg) {
        // A transfer lost on a busy bus is tried again before the curve counts as unread.
        for (int attempt = 0; attempt < kCurveReadAttempts; ++attempt) {
            if (const std::optional<uint8_t> value = TryReadControllerByte(table, target, reg)) {
                return static_cast<int32_t>(*value);
            }
        }
        complete = false;
        return 0;
    };
    // All four temperature registers are read first, then all four duty registers.
    for (uint8_t i = 0; i < 4; ++i) {
        curve.temperature[i] = read(static_cast<uint8_t>(kRegCurveTemperature0 + i));
    }
    for (uint8_t i = 0; i < 4; ++i) {
        curve.duty[i] = read(static_cast<uint8_t>(kRegCurveDuty0 + i));
    }
    return complete;
}

// slot is not bounds-checked here. The callers in this file pass slots from ForEachSupportedSlot,
// which stay below SlotCount.
std::optional<ControllerCurve> GpuBackend::HandBackCurve(const ControllerState& state, size_t slot)
{
    if (state.m_bCurvesCaptured == 0) {
        return std::nullopt;
    }
    if (state.m_bSavedCurveUnread[slot] == 0) {
        return state.m_savedCurve[slot];
    }
    // A default curve is used only when the captured curve for this slot was unread.
    if (state.m_bHasDefaultCurve != 0) {
        // What the start-up programmed, as the chip holds it.
        ControllerCurve curve;
        for (size_t i = 0; i < 4; ++i) {
            curve.temperature[i] = ClampControllerByte(state.m_defaultCurve[slot].temperature[i]);
            curve.duty[i] = ClampControllerByte(state.m_defaultCurve[slot].duty[i]);
        }
        return curve;
    }
    return std::nullopt;
}

// Temperatures are written before duties, each value clamped to a byte. The write results are
// ignored, so a failed byte leaves that register as it was.
void GpuBackend::WriteCurve(const AdapterTable& table, const GpuTarget& target, const ControllerCurve& curve)
{
    for (uint8_t i = 0; i < 4; ++i) {
        WriteControllerByte(table, target, static_cast<uint8_t>(kRegCurveTemperature0 + i),
                            ClampControllerByte(curve.temperature[i]));
    }
    for (uint8_t i = 0; i < 4; ++i) {
        WriteControllerByte(table, target, static_cast<uint8_t>(kRegCurveDuty0 + i),
                            ClampControllerByte(curve.duty[i]));
    }
}

void GpuBackend::CaptureControllerCurves(ControllerState& state, const AdapterTable& table)
{
    // For any other vendor this returns before setting m_bCurvesCaptured, so HandBackCurve later
    // gives nothing for every slot.
    if (!IsAmd(table) && !IsNvidia(table)) {
        return;
    }
    // Each supported slot is read from the same target k that the write loops (reset,
    // start-up programming) later write its saved curve back to; a slot without a
    // card behind it reads zeros without a transfer.
    ForEachSupportedSlot(table, [&](size_t slot, int32_t k) {
        const GpuTarget target = BackendTarget(table, k);
        ControllerCurve curve;
        // A slot without a card behind it has nothing to read: its zeros are no curve.
        const bool read = target.valid && ReadCurve(table, target, curve);
        state.m_savedCurve[slot] = curve;
        // A slot counts as unread both when it has no valid target and when any of its bytes
        // failed every attempt.
        state.m_bSavedCurveUnread[slot] = read ? 0 : 1;
    });
    state.m_bCurvesCaptured = 1;
}

void GpuBackend::ApplyDefaultFanSettings(ControllerState& state, const AdapterTable& table,
                                         const std::function<void()>& stopSmartFanTimer)
{
    // AMD sets fan 1 on SlotCount targets rather than m_nBackendAdapterCount. Any k past its cards
    // yields an invalid target, and SetFan1Automatic skips it. Other vendors run no fan 1 loop.
    const int32_t fan1Targets = IsAmd(table) ? SlotCount(table) : IsNvidia(table) ? state.m_nBackendAdapterCount : 0;
    for (int32_t k = 0; k < fan1Targets; ++k) {
        SetFan1Automatic(table, BackendTarget(table, k));
    }
    // The timer is stopped only when m_bHasSmartCurves is exactly 1 and a callback was given. This
    // happens after fan 1 is handed to the driver and before the curves are written.
    if (state.m_bHasSmartCurves == 1 && stopSmartFanTimer) {
        stopSmartFanTimer();
    }
    ForEachSupportedSlot(table, [&](size_t slot, int32_t k) {
        WriteCurve(table, BackendTarget(table, k), state.m_defaultCurve[slot]);
    });
}

void GpuBackend::SetFan1OnTargets(const ControllerState& state, const AdapterTable& table, bool automatic,
                                  int32_t percent)
{
    for (int32_t k = 0; k < state.m_nBackendAdapterCount; ++k) {
        const GpuTarget target = BackendTarget(table, k);
        if (automatic) {
            SetFan1Automatic(table, target);
        } else {
            SetFan1Duty(table, target, percent);
        }
    }
}

void GpuBackend::SetFan2AutomaticOnTargets(const ControllerState& state, const AdapterTable& table,
                                           const std::function<void(uint32_t)>& sleepMs)
{
    for (int32_t k = 0; k < state.m_nBackendAdapterCount; ++k) {
        // The pause follows every write, the last one included, so n targets take at least n × 100
        // ms.
        WriteControllerByte(table, BackendTarget(table, k), kRegFan2Mode, kFan2ModeAutomatic);
        if (sleepMs) {
            sleepMs(100);
        }
    }
}

void GpuBackend::SetFan2ManualOnTargets(const ControllerState& state, const AdapterTable& table, int32_t duty)
{
    for (int32_t k = 0; k < state.m_nBackendAdapterCount; ++k) {
        const GpuTarget target = BackendTarget(table, k);
        // The mode is switched to manual before the duty is written on each target.
        WriteControllerByte(table, target, kRegFan2Mode, kFan2ModeManual);
        WriteFan2Duty(table, target, duty);
    }
}

// Fan 2 returns to automatic only after the curves are written, so it resumes on the restored
// curve. A slot with no hand-back curve keeps the curve its controller already holds.
void GpuBackend::RestoreFanControl(const ControllerState& state, const AdapterTable& table)
{
    for (int32_t k = 0; k < state.m_nBackendAdapterCount; ++k) {
        SetFan1Automatic(table, BackendTarget(table, k));
    }
    ForEachSupportedSlot(table, [&](size_t slot, int32_t k) {
        if (const std::optional<ControllerCurve> curve = HandBackCurve(state, slot)) {
            WriteCurve(table, BackendTarget(table, k), *curve);
        }
    });
    for (int32_t target = 0; target < state.m_nBackendAdapterCount; ++target) {
        WriteControllerByte(table, BackendTarget(table, target), kRegFan2Mode, kFan2ModeAutomatic);
    }
}
