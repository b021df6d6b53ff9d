#include "guardian/GuardianRestore.h"

#include "fan/ControllerState.h"
#include "gpu/fancontroller/ControllerRegisters.h"

namespace {

bool InitBackend(GpuBackend& gpu, AdapterTable& table)
{
    return table.vendorName == L"AMD" ? gpu.InitAmdBackend(table) : gpu.InitNvidiaBackend(table);
}

bool EveryFan2Automatic(GpuBackend& gpu, const ControllerState& state, const AdapterTable& table)
{
    for (int32_t k = 0; k < state.m_nBackendAdapterCount; ++k) {
        // A failed read gives 0, the manual mode: a card that does not answer fails.
        if (gpu.ReadControllerByte(table, gpu.BackendTarget(table, k), kRegFan2Mode) == kFan2ModeManual) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool RestoreAfterAbnormalEnd(GpuBackend& gpu, const GuardianHandOver& handOver, const GuardianRestoreSeams& seams)
{
    // The program's state as far as RESET reads it.
    AdapterTable table;
    table.vendorName = handOver.vendorName;
    table.adapterCount = handOver.adapterCount;
    table.supported = handOver.supported;
    ControllerState state;
    state.m_bSupported = 1;
    state.m_bDriverReady = 1;
    state.m_nBackendAdapterCount = handOver.backendTargetCount;
    // The hand-over holds the curves to write back, already chosen by the program.
    state.m_savedCurve = handOver.savedCurve;
    state.m_bSavedCurveUnread = handOver.leaveCurve;
    state.m_bCurvesCaptured = 1;
    state.m_bHasDefaultCurve = 0;

    const uint32_t start = seams.nowMs();
    bool restored = false;
    bool initialised = false;
    for (;;) {
        initialised = InitBackend(gpu, table);
        if (initialised) {
            gpu.RestoreFanControl(state, table);
            restored = EveryFan2Automatic(gpu, state, table);
        }
        if (restored || seams.nowMs() - start >= kGuardianRestoreDeadlineMs) {
            break;
        }
        seams.sleepMs(kGuardianRetryPauseMs);
    }

    if (table.vendorName == L"AMD") {
        // The initialisation may have looked at the low-power state itself; what counts
        // is what the program found at its start and what it changed since.
        table.UlpsOriginallyEnabled = handOver.ulpsOriginallyEnabled;
        table.UlpsPendingDisable = handOver.ulpsPendingDisable;
        if (seams.restoreUlps) {
            seams.restoreUlps(table, handOver.deviceId);
        }
        if (initialised) {
            gpu.ShutdownAmdBackend();
        }
    }
    return restored;
}
