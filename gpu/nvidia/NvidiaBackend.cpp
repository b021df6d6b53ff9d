/*
 * Reads and drives an NVIDIA card through NvApi. Initialisation enumerates the GPUs and stores
 * their handles and count, the first display's handle and output id, and the first GPU's VBIOS
 * revisions in state_. Later calls read temperature and cooler settings and set the cooler level
 * and policy. They also move single bytes to and from the board fan controller over I2C. Each of
 * these later calls records its status in state_.lastNvStatus.
 */
#include "gpu/nvidia/NvidiaBackend.h"

#include "gpu/fancontroller/ControllerRegisters.h"

namespace {

// Upper-case hex with no leading zeros; the do-while makes 0 give "0".
std::wstring Hex(uint32_t value)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// The record holds pointers to the caller's register byte and data byte, so both must stay alive
// until the transfer returns.
NvI2cRecord MakeI2cRecord(uint8_t* reg, uint8_t* data)
{
    NvI2cRecord transfer{};
    transfer.version = kNvI2cVersion;
    transfer.displayMask = 0;
    transfer.isDdcPort = 0;
    transfer.deviceAddress = kFanControllerAddress;
    transfer.registerAddress = reg;
    transfer.registerAddressSize = 1;
    transfer.data = data;
    transfer.dataSize = 1;
    transfer.speed = kNvI2cSpeed;
    transfer.speedKhz = 0;
    transfer.portId = kNvI2cPortId;
    transfer.isPortIdSet = 1;
    return transfer;
}

} // namespace

// For example, revision 0x86041F00 with OEM revision 5 gives "86041F00.5".
std::wstring FormatVbiosRevision(uint32_t revision, uint32_t oemRevision)
{
    return Hex(revision) + L"." + Hex(oemRevision);
}

NvidiaBackend::NvidiaBackend(DriverLibraryLoader& loader) : api_(loader)
{
}

bool NvidiaBackend::InitNvidiaBackend(AdapterTable& table)
{
    state_.displayOutputId = 0;

    // The later calls still run if this fails, because Call retries Initialize and returns its
    // failure. Every status then fails together.
    const int32_t initStatus = api_.Initialize();

    uint32_t count = 0;
    const int32_t enumStatus =
        api_.Call<NvEnumPhysicalGPUsFn>(kNvIdEnumPhysicalGPUs, state_.gpuHandles.data(), &count);
    // The array holds 64 handles; a larger count would send later reads past it.
    state_.gpuCount = count < kNvMaxPhysicalGpus ? count : kNvMaxPhysicalGpus;

    // Only display index 0 is enumerated.
    const int32_t displayStatus = api_.Call<NvEnumNvidiaDisplayHandleFn>(
        kNvIdEnumNvidiaDisplayHandle, 0u, &state_.displayHandle);
    const int32_t outputStatus = api_.Call<NvGetAssociatedDisplayOutputIdFn>(
        kNvIdGetAssociatedDisplayOutputId, state_.displayHandle, &state_.displayOutputId);
    // Both VBIOS revisions come from the first enumerated GPU.
    const int32_t revisionStatus = api_.Call<NvGpuGetVbiosRevisionFn>(
        kNvIdGpuGetVbiosRevision, state_.gpuHandles[0], &state_.vbiosRevision);
    const int32_t oemStatus = api_.Call<NvGpuGetVbiosOEMRevisionFn>(
        kNvIdGpuGetVbiosOEMRevision, state_.gpuHandles[0], &state_.vbiosOemRevision);

    // Any failed step returns false and leaves table.VbiosText unchanged. state_ keeps whatever
    // the calls wrote.
    if (initStatus != kNvOk || enumStatus != kNvOk || displayStatus != kNvOk || outputStatus != kNvOk ||
        revisionStatus != kNvOk || oemStatus != kNvOk) {
        return false;
    }
    table.VbiosText = FormatVbiosRevision(state_.vbiosRevision, state_.vbiosOemRevision);
    return true;
}

// Positions outside 0..gpuCount-1 give null; with two GPUs, position 2 gives null.
NvPhysicalGpuHandle NvidiaBackend::HandleAt(int32_t position) const
{
    if (position < 0 || static_cast<uint32_t>(position) >= state_.gpuCount) {
        return nullptr;
    }
    return state_.gpuHandles[static_cast<size_t>(position)];
}

// Reports the first sensor's current temperature in whole degrees, from sensor index 0.
std::wstring NvidiaBackend::ReadGpuTemperatureText(int32_t gpuIndex)
{
    if (gpuIndex < 0 || static_cast<uint32_t>(gpuIndex) >= state_.gpuCount) {
        return std::wstring();
    }
    NvThermalSettingsRecord settings{};
    settings.version = kNvThermalSettingsVersion;
    state_.lastNvStatus = api_.Call<NvGpuGetThermalSettingsFn>(
        kNvIdGpuGetThermalSettings, state_.gpuHandles[static_cast<size_t>(gpuIndex)], 0u, &settings);
    if (state_.lastNvStatus != kNvOk) {
        return std::wstring();
    }
    return std::to_wstring(settings.sensor[0].currentTemp);
}

// Reads only the first GPU's first cooler. Its level is in percent, and its policy is 1 for a
// fixed level or 8 or 16 under driver control.
NvCoolerReading NvidiaBackend::ReadCoolerSettings()
{
    NvCoolerSettingsRecord settings{};
    settings.version = kNvCoolerSettingsVersion;
    NvCoolerReading reading;
    reading.status = api_.Call<NvGpuGetCoolerSettingsFn>(kNvIdGpuGetCoolerSettings, state_.gpuHandles[0], 0u,
                                                         &settings);
    state_.lastNvStatus = reading.status;
    // The record was cleared before the call, so a library that fails without
    // touching it reads as level 0, policy 0.
    reading.level = settings.cooler[0].currentLevel;
    reading.policy = settings.cooler[0].currentPolicy;
    return reading;
}

std::wstring NvidiaBackend::ReadFan1DutyText()
{
    const NvCoolerReading reading = ReadCoolerSettings();
    if (reading.status != kNvOk) {
        return std::wstring();
    }
    return std::to_wstring(reading.level);
}

// Only the first pair carries the request; the other nineteen stay zero. The cooler argument is
// always 7.
int32_t NvidiaBackend::SetCoolerLevel(NvPhysicalGpuHandle gpu, uint32_t level, uint32_t policy)
{
    NvCoolerLevelsRecord levels{};
    levels.version = kNvCoolerLevelsVersion;
    levels.cooler[0].level = level;
    levels.cooler[0].policy = policy;
    state_.lastNvStatus =
        api_.Call<NvGpuSetCoolerLevelsFn>(kNvIdGpuSetCoolerLevels, gpu, kNvCoolerLevelsCoolerArgument, &levels);
    return state_.lastNvStatus;
}

int32_t NvidiaBackend::SetFan1Duty(NvPhysicalGpuHandle gpu, int32_t percent)
{
    // The percent is passed as given, with no clamping here.
    return SetCoolerLevel(gpu, static_cast<uint32_t>(percent), kNvCoolerPolicyManual);
}

int32_t NvidiaBackend::SetFan1Automatic(NvPhysicalGpuHandle gpu)
{
    // Level 0 with policy 0x20 hands the fan back to the driver's default control.
    return SetCoolerLevel(gpu, 0, kNvCoolerPolicyAuto);
}

uint8_t NvidiaBackend::ReadControllerByte(NvPhysicalGpuHandle gpu, uint8_t reg)
{
    return TryReadControllerByte(gpu, reg).value_or(0);
}

std::optional<uint8_t> NvidiaBackend::TryReadControllerByte(NvPhysicalGpuHandle gpu, uint8_t reg)
{
    // The register number is copied into a local byte because the record addresses it by pointer.
    uint8_t regByte = reg;
    uint8_t data = 0;
    NvI2cRecord transfer = MakeI2cRecord(&regByte, &data);
    uint32_t one = 1;
    state_.lastNvStatus = api_.Call<NvI2cReadFn>(kNvIdI2cRead, gpu, &transfer, &one);
    if (state_.lastNvStatus != kNvOk) {
        return std::nullopt;
    }
    return data;
}

int32_t NvidiaBackend::WriteControllerByte(NvPhysicalGpuHandle gpu, uint8_t reg, uint8_t value)
{
    // The controller is read at the register before every write; the byte read is
    // not used.
    uint8_t regByte = reg;
    uint8_t data = 0;
    NvI2cRecord transfer = MakeI2cRecord(&regByte, &data);
    uint32_t one = 1;
    state_.lastNvStatus = api_.Call<NvI2cReadFn>(kNvIdI2cRead, gpu, &transfer, &one);
    // The write reuses the read's record, which still points at data. Overwriting data therefore
    // makes the write send value, and the write's status replaces the read's.
    data = value;
    state_.lastNvStatus = api_.Call<NvI2cWriteFn>(kNvIdI2cWrite, gpu, &transfer, &one);
    return state_.lastNvStatus;
}
