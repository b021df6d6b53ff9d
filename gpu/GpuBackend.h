#pragma once
// The vendor-neutral GPU operations. Each one compares the table's vendorName with
// "AMD", then "NVIDIA" (exact), and runs that back-end; any other vendor runs nothing.
// The dialog owns one GpuBackend for the whole run; it holds both back-ends' state.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "adapters/AdapterTable.h"
#include "fan/ControllerState.h"
#include "gpu/DriverLoader.h"
#include "gpu/amd/AmdBackend.h"
#include "gpu/nvidia/NvidiaBackend.h"

// The card one call addresses: a library adapter index on AMD, a physical-GPU handle
// on NVIDIA. An invalid target addresses no card: reads give 0, writes do nothing.
struct GpuTarget {
    bool valid = false;
    int32_t adlAdapterIndex = -1;
    NvPhysicalGpuHandle nvGpu = nullptr;
};

class GpuBackend {
public:
    GpuBackend(std::unique_ptr<DriverLibraryLoader> loader, AmdBackend::CrossfireHook onCrossfireActive);
    GpuBackend(const GpuBackend&) = delete;
    GpuBackend& operator=(const GpuBackend&) = delete;

    // For the support-configuration reader, with an adapter's PCI vendor field:
    // "1002" initialises the AMD back-end, "10DE" the NVIDIA one, and returns its
    // result; any other vendor initialises nothing and returns true.
    bool InitBackendForVendor(const std::wstring& vendorId, AdapterTable& table);
    bool InitAmdBackend(AdapterTable& table);
    bool InitNvidiaBackend(AdapterTable& table);
    // Fills table.NvDutyTranslationTable.
    void InitNvDutyTranslation(AdapterTable& table);
    void ShutdownAmdBackend();

    // The card every reading shown in the window uses: the active AMD adapter, or
    // the first NVIDIA GPU.
    GpuTarget ReadingTarget(const AdapterTable& table) const;
    // Back-end target k of the per-adapter loops (k counts the served adapters).
    // NVIDIA: the k-th GPU handle. AMD: the k-th AMD card, one per physical card with
    // the active adapter first, so that with several cards each k reaches a different
    // card and target 0 is the card the readings come from. Target 0 always carries
    // the active adapter index (even -1, which the library refuses).
    GpuTarget BackendTarget(const AdapterTable& table, int32_t k) const;

    // AMD ignores gpuIndex and reads the active adapter.
    std::wstring ReadGpuTemperatureText(const AdapterTable& table, int32_t gpuIndex);
    // Whole degrees of back-end target k for the smart fan; nothing when the driver
    // gives no reading (a failed read must not pass for 0 °C).
    std::optional<int32_t> ReadTargetTemperature(const AdapterTable& table, int32_t k);
    std::wstring ReadFan1DutyText(const AdapterTable& table);
    // For the window set-up on NVIDIA: the first GPU's cooler level and policy.
    NvCoolerReading ReadCoolerSettings();
    // For the window set-up on AMD: fan 1's speed as a number, 0 when unavailable.
    int32_t ReadFan1Duty();

    // NVIDIA writes return the driver's status (also kept in lastNvStatus); AMD ones
    // and skipped calls return 0.
    // `percent` is held within 0..100 before it reaches the driver.
    int32_t SetFan1Duty(const AdapterTable& table, const GpuTarget& target, int32_t percent);
    int32_t SetFan1Automatic(const AdapterTable& table, const GpuTarget& target);
    uint8_t ReadControllerByte(const AdapterTable& table, const GpuTarget& target, uint8_t reg);
    int32_t WriteControllerByte(const AdapterTable& table, const GpuTarget& target, uint8_t reg,
                                uint8_t value);
    // Fan 2's duty register, with `duty` held within 0..255 (never cut to its low byte).
    int32_t WriteFan2Duty(const AdapterTable& table, const GpuTarget& target, int32_t duty);

    // Reads every supported slot's controller curve into state.m_savedCurve, and marks
    // in state.m_bSavedCurveUnread a slot whose card did not answer every read.
    void CaptureControllerCurves(ControllerState& state, const AdapterTable& table);
    // Start-up: fan 1 to automatic on every target, stops the smart-fan timer (through
    // the callback) when smart curves exist, then programs each supported slot's
    // m_defaultCurve into its target's controller, each value held within 0..255. Fan
    // 2's mode is left alone.
    void ApplyDefaultFanSettings(ControllerState& state, const AdapterTable& table,
                                 const std::function<void()>& stopSmartFanTimer);

    // The driver side of the fan commands, on back-end targets 0 ..
    // state.m_nBackendAdapterCount - 1.
    // Fan 1 of every target to the driver's control, or to `percent`.
    void SetFan1OnTargets(const ControllerState& state, const AdapterTable& table, bool automatic,
                          int32_t percent);
    // Fan 2 of every target back to the controller's own curve, letting each target
    // settle for 100 ms (through `sleepMs`) after its write.
    void SetFan2AutomaticOnTargets(const ControllerState& state, const AdapterTable& table,
                                   const std::function<void(uint32_t)>& sleepMs);
    // Fan 2 of every target to the fixed duty `duty`, held within 0..255.
    void SetFan2ManualOnTargets(const ControllerState& state, const AdapterTable& table, int32_t duty);
    // Hands the fans back as found: fan 1 of every target to the driver, each supported
    // slot's HandBackCurve into its target's controller, then fan 2 of every target to
    // its curve.
    void RestoreFanControl(const ControllerState& state, const AdapterTable& table);
    // The curve a hand-back writes into `slot`'s controller: nothing before the capture;
    // then the one found at start-up;
    // when it could not be read, the configured curve the start-up programmed (held
    // within a byte); without one, nothing, and the card keeps the curve it runs. The
    // zeros of failed reads are never written: fan 2 would stop.
    static std::optional<ControllerCurve> HandBackCurve(const ControllerState& state, size_t slot);

    AmdBackend& Amd() { return amd_; }
    NvidiaBackend& Nvidia() { return nvidia_; }

private:
    static bool IsAmd(const AdapterTable& table) { return table.vendorName == L"AMD"; }
    static bool IsNvidia(const AdapterTable& table) { return table.vendorName == L"NVIDIA"; }

    // Reads the curve into `curve` (0 for a byte that could not be read); false when a
    // read failed every attempt.
    bool ReadCurve(const AdapterTable& table, const GpuTarget& target, ControllerCurve& curve);
    static constexpr int kCurveReadAttempts = 3;
    std::optional<uint8_t> TryReadControllerByte(const AdapterTable& table, const GpuTarget& target,
                                                 uint8_t reg);
    void WriteCurve(const AdapterTable& table, const GpuTarget& target, const ControllerCurve& curve);

    std::unique_ptr<DriverLibraryLoader> loader_;
    AmdBackend amd_;
    NvidiaBackend nvidia_;
};
