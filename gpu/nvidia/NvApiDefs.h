#pragma once
// Our own declarations of the NVIDIA driver interface as this program uses it: the
// one export nvapi_QueryInterface, the 32-bit identifiers it resolves, the function
// types behind them and the records they exchange. Shared by the back-end and by the
// simulated library, so both sides agree on every signature and layout.
//
// Calling convention: nvapi_QueryInterface is an extern "C" __cdecl export (no
// decoration in a mingw DLL); the functions it returns are __cdecl as well. Natively
// the macro is empty.
//
// Records are little-endian. A version word is the record size in bytes in its low
// 16 bits and the record version in its high 16 bits. Records that hold a pointer
// have their exact size only in the 32-bit program; their size checks apply there.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VANTREL_NVAPI_CALL __cdecl
#else
#define VANTREL_NVAPI_CALL
#endif

// Status words.
constexpr int32_t kNvOk = 0;
constexpr int32_t kNvError = -1;
constexpr int32_t kNvLibraryNotFound = -2;
constexpr int32_t kNvNoImplementation = -3;
// Further failures the library reports; the program only tells zero from non-zero.
constexpr int32_t kNvApiNotInitialized = -4;
constexpr int32_t kNvInvalidArgument = -5;
constexpr int32_t kNvDeviceNotFound = -6;
constexpr int32_t kNvEndEnumeration = -7;
constexpr int32_t kNvInvalidHandle = -8;
constexpr int32_t kNvIncompatibleStructVersion = -9;

constexpr uint32_t kNvMaxPhysicalGpus = 64;

constexpr uint32_t NvVersionWord(uint32_t size, uint32_t version)
{
    return size | (version << 16);
}

// Opaque handles, pointer-sized.
struct NvPhysicalGpuHandleTag;
struct NvDisplayHandleTag;
typedef NvPhysicalGpuHandleTag* NvPhysicalGpuHandle;
typedef NvDisplayHandleTag* NvDisplayHandle;

// Interface identifiers resolved through nvapi_QueryInterface.
constexpr uint32_t kNvIdInitialize = 0x0150E828;
constexpr uint32_t kNvIdEnumPhysicalGPUs = 0xE5AC921F;
constexpr uint32_t kNvIdEnumNvidiaDisplayHandle = 0x9ABDD40D;
constexpr uint32_t kNvIdGetAssociatedDisplayOutputId = 0xD995937E;
constexpr uint32_t kNvIdGpuGetVbiosRevision = 0xACC3DA0A;
constexpr uint32_t kNvIdGpuGetVbiosOEMRevision = 0x2D43FB31;
constexpr uint32_t kNvIdGpuGetThermalSettings = 0xE3640A56;
constexpr uint32_t kNvIdGpuGetCoolerSettings = 0xDA141340;
constexpr uint32_t kNvIdGpuSetCoolerLevels = 0x891FA0AE;
constexpr uint32_t kNvIdI2cRead = 0x4D7B0709;
constexpr uint32_t kNvIdI2cWrite = 0x283AC65A;

// Thermal settings, 68 bytes: up to three sensors of 20 bytes after a count.
struct NvThermalSensor {
    int32_t controller;        // +0
    int32_t defaultMinTemp;    // +4
    int32_t defaultMaxTemp;    // +8
    int32_t currentTemp;       // +12, whole degrees Celsius
    int32_t target;            // +16
};
struct NvThermalSettingsRecord {
    uint32_t version;             // 0
    uint32_t count;               // 4
    NvThermalSensor sensor[3];    // 8
};
constexpr uint32_t kNvThermalSettingsVersion = 0x00020044;
static_assert(sizeof(NvThermalSettingsRecord) == 68, "thermal settings record size");
static_assert(NvVersionWord(sizeof(NvThermalSettingsRecord), 2) == kNvThermalSettingsVersion,
              "thermal settings version word");
static_assert(offsetof(NvThermalSettingsRecord, sensor) + offsetof(NvThermalSensor, currentTemp) == 20,
              "first sensor's current temperature offset");

// Cooler settings, 1288 bytes: a count and twenty cooler entries of 64 bytes.
// The current level of the first cooler sits at byte 32 and its current policy right
// beside it at byte 36; the window set-up reads both. Policies as reported here:
// 1 = a fixed level set by a program, 8 or 16 = the driver's own temperature-driven
// control.
struct NvCoolerEntry {
    int32_t type;              // +0
    int32_t controller;        // +4
    int32_t defaultMinLevel;   // +8
    int32_t defaultMaxLevel;   // +12
    int32_t currentMinLevel;   // +16
    int32_t currentMaxLevel;   // +20
    int32_t currentLevel;      // +24, percent
    int32_t currentPolicy;     // +28
    int32_t defaultPolicy;     // +32
    int32_t target;            // +36
    int32_t controlType;       // +40
    int32_t active;            // +44
    int32_t reserved[4];       // +48
};
struct NvCoolerSettingsRecord {
    uint32_t version;              // 0
    uint32_t count;                // 4
    NvCoolerEntry cooler[20];      // 8
};
constexpr uint32_t kNvCoolerSettingsVersion = 0x00030508;
static_assert(sizeof(NvCoolerEntry) == 64, "cooler entry size");
static_assert(sizeof(NvCoolerSettingsRecord) == 1288, "cooler settings record size");
static_assert(NvVersionWord(sizeof(NvCoolerSettingsRecord), 3) == kNvCoolerSettingsVersion,
              "cooler settings version word");
static_assert(offsetof(NvCoolerSettingsRecord, cooler) + offsetof(NvCoolerEntry, currentLevel) == 32,
              "first cooler's level offset");
static_assert(offsetof(NvCoolerSettingsRecord, cooler) + offsetof(NvCoolerEntry, currentPolicy) == 36,
              "first cooler's policy offset");

// Cooler policies. A program sets 1 (fixed level) or 0x20 (back to the driver's
// default control); the driver then reports 8 or 16 while it drives the fan itself.
constexpr uint32_t kNvCoolerPolicyManual = 1;
constexpr uint32_t kNvCoolerPolicyAuto = 0x20;
constexpr uint32_t kNvCoolerPolicyContinuous = 8;
constexpr uint32_t kNvCoolerPolicyContinuousSw = 16;

// Cooler levels, 164 bytes: twenty (level, policy) pairs; only the first is set.
struct NvCoolerLevel {
    uint32_t level;    // percent
    uint32_t policy;
};
struct NvCoolerLevelsRecord {
    uint32_t version;             // 0
    NvCoolerLevel cooler[20];     // 4
};
constexpr uint32_t kNvCoolerLevelsVersion = 0x000100A4;
constexpr uint32_t kNvCoolerLevelsCoolerArgument = 7;
static_assert(sizeof(NvCoolerLevelsRecord) == 164, "cooler levels record size");
static_assert(NvVersionWord(sizeof(NvCoolerLevelsRecord), 1) == kNvCoolerLevelsVersion,
              "cooler levels version word");
static_assert(offsetof(NvCoolerLevelsRecord, cooler) == 4, "first cooler pair offset");
static_assert(offsetof(NvCoolerLevelsRecord, cooler) + offsetof(NvCoolerLevel, policy) == 8,
              "first cooler policy offset");

// One raw I2C transfer.
struct NvI2cRecord {
    uint32_t version;               // 0: 0x0003002C
    uint32_t displayMask;           // 4: 0
    uint8_t isDdcPort;              // 8: 0
    uint8_t deviceAddress;          // 9: 0x5C
    uint8_t padding1[2];            // 10
    uint8_t* registerAddress;       // 12: one byte holding the register number
    uint32_t registerAddressSize;   // 16: 1
    uint8_t* data;                  // 20: one-byte buffer
    uint32_t dataSize;              // 24: 1
    uint32_t speed;                 // 28: 35
    uint32_t speedKhz;              // 32: 0
    uint8_t portId;                 // 36: 1
    uint8_t padding2[3];            // 37
    uint32_t isPortIdSet;           // 40: 1
};
constexpr uint32_t kNvI2cVersion = 0x0003002C;
constexpr uint32_t kNvI2cSpeed = 35;
constexpr uint8_t kNvI2cPortId = 1;
static_assert(offsetof(NvI2cRecord, isDdcPort) == 8, "DDC flag offset");
static_assert(offsetof(NvI2cRecord, deviceAddress) == 9, "device address offset");
static_assert(sizeof(void*) != 4 || offsetof(NvI2cRecord, registerAddress) == 12, "register pointer offset");
static_assert(sizeof(void*) != 4 || offsetof(NvI2cRecord, registerAddressSize) == 16, "register size offset");
static_assert(sizeof(void*) != 4 || offsetof(NvI2cRecord, data) == 20, "data pointer offset");
static_assert(sizeof(void*) != 4 || offsetof(NvI2cRecord, dataSize) == 24, "data size offset");
static_assert(sizeof(void*) != 4 || offsetof(NvI2cRecord, speed) == 28, "speed offset");
static_assert(sizeof(void*) != 4 || offsetof(NvI2cRecord, speedKhz) == 32, "speed in kHz offset");
static_assert(sizeof(void*) != 4 || offsetof(NvI2cRecord, portId) == 36, "port id offset");
static_assert(sizeof(void*) != 4 || offsetof(NvI2cRecord, isPortIdSet) == 40, "port-id-set offset");
static_assert(sizeof(void*) != 4 || sizeof(NvI2cRecord) == 44, "I2C record size");
static_assert(sizeof(void*) != 4 || NvVersionWord(sizeof(NvI2cRecord), 3) == kNvI2cVersion,
              "I2C version word");

// The one export, by name.
constexpr const char* kNvApiLibraryName = "nvapi.dll";
constexpr const char* kNvApiQueryInterfaceName = "nvapi_QueryInterface";

typedef void* (VANTREL_NVAPI_CALL* NvQueryInterfaceFn)(uint32_t interfaceId);

typedef int32_t (VANTREL_NVAPI_CALL* NvInitializeFn)();
typedef int32_t (VANTREL_NVAPI_CALL* NvEnumPhysicalGPUsFn)(NvPhysicalGpuHandle handles[kNvMaxPhysicalGpus],
                                                           uint32_t* count);
typedef int32_t (VANTREL_NVAPI_CALL* NvEnumNvidiaDisplayHandleFn)(uint32_t index, NvDisplayHandle* display);
typedef int32_t (VANTREL_NVAPI_CALL* NvGetAssociatedDisplayOutputIdFn)(NvDisplayHandle display,
                                                                       uint32_t* outputId);
typedef int32_t (VANTREL_NVAPI_CALL* NvGpuGetVbiosRevisionFn)(NvPhysicalGpuHandle gpu, uint32_t* revision);
typedef int32_t (VANTREL_NVAPI_CALL* NvGpuGetVbiosOEMRevisionFn)(NvPhysicalGpuHandle gpu, uint32_t* revision);
typedef int32_t (VANTREL_NVAPI_CALL* NvGpuGetThermalSettingsFn)(NvPhysicalGpuHandle gpu, uint32_t sensorIndex,
                                                                NvThermalSettingsRecord* settings);
typedef int32_t (VANTREL_NVAPI_CALL* NvGpuGetCoolerSettingsFn)(NvPhysicalGpuHandle gpu, uint32_t coolerIndex,
                                                               NvCoolerSettingsRecord* settings);
typedef int32_t (VANTREL_NVAPI_CALL* NvGpuSetCoolerLevelsFn)(NvPhysicalGpuHandle gpu, uint32_t coolerIndex,
                                                             NvCoolerLevelsRecord* levels);
// The third argument addresses a uint32 holding 1.
typedef int32_t (VANTREL_NVAPI_CALL* NvI2cReadFn)(NvPhysicalGpuHandle gpu, NvI2cRecord* transfer,
                                                  uint32_t* unknown);
typedef int32_t (VANTREL_NVAPI_CALL* NvI2cWriteFn)(NvPhysicalGpuHandle gpu, NvI2cRecord* transfer,
                                                   uint32_t* unknown);
