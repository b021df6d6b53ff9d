#pragma once
// The NVIDIA variant of the GPU back-end operations. Physical GPUs stand for the
// adapters by position: the k-th handle of the enumeration is the k-th adapter.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "adapters/AdapterTable.h"
#include "gpu/DriverLoader.h"
#include "gpu/nvidia/NvApi.h"
#include "gpu/nvidia/NvApiDefs.h"

struct NvidiaBackendState {
    std::array<NvPhysicalGpuHandle, kNvMaxPhysicalGpus> gpuHandles{};
    uint32_t gpuCount = 0;
    NvDisplayHandle displayHandle = nullptr;
    uint32_t displayOutputId = 0;
    uint32_t vbiosRevision = 0;
    uint32_t vbiosOemRevision = 0;
    int32_t lastNvStatus = 0;  // status of the most recent call that records it
};

// Fan 1 as the cooler settings of the first GPU report it, read from the record
// whatever the status (the record starts cleared).
struct NvCoolerReading {
    int32_t status = kNvOk;
    int32_t level = 0;
    int32_t policy = 0;
};

class NvidiaBackend {
public:
    explicit NvidiaBackend(DriverLibraryLoader& loader);

    // Initialises the library, enumerates the GPUs and display 0 and reads the first
    // GPU's VBIOS revisions. Every step runs whatever the earlier ones returned; true
    // only when all succeeded, and only then is table.VbiosText set ("%X.%X").
    bool InitNvidiaBackend(AdapterTable& table);

    // Temperature of the first sensor of GPU `gpuIndex`; empty for an index outside
    // the enumeration (no call) or on failure.
    std::wstring ReadGpuTemperatureText(int32_t gpuIndex);
    // Current level of the first GPU's first cooler in percent, empty on failure.
    std::wstring ReadFan1DutyText();
    // Level and policy of the first GPU's first cooler.
    NvCoolerReading ReadCoolerSettings();

    int32_t SetFan1Duty(NvPhysicalGpuHandle gpu, int32_t percent);
    int32_t SetFan1Automatic(NvPhysicalGpuHandle gpu);
    uint8_t ReadControllerByte(NvPhysicalGpuHandle gpu, uint8_t reg);
    // The register's byte, or nothing when the transfer failed.
    std::optional<uint8_t> TryReadControllerByte(NvPhysicalGpuHandle gpu, uint8_t reg);
    // A read of the same register first, then the write; returns the write's status.
    int32_t WriteControllerByte(NvPhysicalGpuHandle gpu, uint8_t reg, uint8_t value);

    // The handle of GPU `position`; null outside the enumeration.
    NvPhysicalGpuHandle HandleAt(int32_t position) const;

    const NvidiaBackendState& State() const { return state_; }

private:
    int32_t SetCoolerLevel(NvPhysicalGpuHandle gpu, uint32_t level, uint32_t policy);

    NvApi api_;
    NvidiaBackendState state_;
};

// "%X.%X" of the two revisions: upper-case hex without leading zeros.
std::wstring FormatVbiosRevision(uint32_t revision, uint32_t oemRevision);
