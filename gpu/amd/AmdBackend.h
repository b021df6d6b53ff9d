#pragma once
// The AMD variant of the GPU back-end operations, through the AMD display library.
// Initialisation resolves its entry points once per run; every later operation
// resolves the one it needs by name each time, so a library without it makes just
// that operation do nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "adapters/AdapterTable.h"
#include "gpu/DriverLoader.h"
#include "gpu/amd/AdlDefs.h"

struct AmdBackendState {
    DriverModule adlModule = nullptr;  // null when no library could be loaded
    int32_t adlAdapterCount = 0;
    int32_t activeAdapterIndex = -1;   // first active adapter with vendor id 1002
    int32_t crossfireStatus = 0;       // status of the last CrossFire call
    // Library adapter index of each AMD card the write loops address, one per physical
    // card (distinct bus number): the active adapter first, then the other AMD cards in
    // the library's order. Empty when no active AMD adapter was found.
    std::vector<int32_t> cardAdapterIndex;
};

class AmdBackend {
public:
    // Runs when initialisation finds an active CrossFire pair (the low-power-state
    // detection on Windows).
    using CrossfireHook = std::function<void(AdapterTable&)>;

    AmdBackend(DriverLibraryLoader& loader, CrossfireHook onCrossfireActive);

    // Loads the library, creates its context, finds the active adapter, sets
    // table.VbiosText to its part number and queries CrossFire. False when no library
    // loads or an initialisation entry point is missing; also false when the context
    // or the adapter count fails (the remaining steps still run).
    bool InitAmdBackend(AdapterTable& table);

    // Temperature of the active adapter in whole degrees, empty on failure.
    std::wstring ReadGpuTemperatureText();
    // Whole degrees of the given adapter; nothing when the reading fails.
    std::optional<int32_t> ReadGpuTemperatureValue(int32_t adapterIndex);
    // Fan 1 of the active adapter in percent ("0" when the driver leaves it unset);
    // empty when the fan functions are missing.
    std::wstring ReadFan1DutyText();
    // The fan-1 speed as a number, 0 when the fan functions are missing.
    int32_t ReadFan1Duty();

    void SetFan1Duty(int32_t adapterIndex, int32_t percent);
    void SetFan1Automatic(int32_t adapterIndex);
    uint8_t ReadControllerByte(int32_t adapterIndex, uint8_t reg);
    // The register's byte, or nothing when the transfer failed.
    std::optional<uint8_t> TryReadControllerByte(int32_t adapterIndex, uint8_t reg);
    void WriteControllerByte(int32_t adapterIndex, uint8_t reg, uint8_t value);
    void ShutdownAmdBackend();

    const AmdBackendState& State() const { return state_; }

private:
    template <class Fn>
    Fn Resolve(const char* name) const
    {
        if (state_.adlModule == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<Fn>(loader_.FindEntryPoint(state_.adlModule, name));
    }

    bool ReadFanSpeed(int32_t& speed);

    DriverLibraryLoader& loader_;
    CrossfireHook onCrossfireActive_;
    AmdBackendState state_;
};

// The allocator handed to the library: blocks from the general-purpose allocator,
// never freed (the library may use them until the process has ended).
void* VANTREL_ADL_CALLBACK AdlAllocate(int32_t byteCount);
