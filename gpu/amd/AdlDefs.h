#pragma once
// Our own declarations of the AMD display library's records and entry points, as
// this program uses them. Shared by the back-end (which resolves the entry points by
// name at run time) and by the simulated library (which exports them), so both sides
// agree on every signature and layout by construction.
//
// Calling convention: every entry point is __cdecl on Windows (an extern "C" __cdecl
// export of a mingw DLL carries no decoration, so GetProcAddress finds it by its plain
// name). The memory callback is the exception: the library calls it as __stdcall and
// leaves removing the argument to the callee, so a __cdecl allocator would leave the
// library's stack pointer off by four bytes after every allocation. Natively both
// macros are empty.
//
// Records are little-endian; every field is a signed 32-bit integer unless stated.
// Records that hold a pointer have their exact size only in the 32-bit program;
// their size checks apply there.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VANTREL_ADL_CALL __cdecl
#define VANTREL_ADL_CALLBACK __stdcall
#else
#define VANTREL_ADL_CALL
#define VANTREL_ADL_CALLBACK
#endif

// Status words.
constexpr int32_t kAdlOk = 0;
constexpr int32_t kAdlError = -1;
// Further failures the library reports; the program only tells zero from non-zero.
constexpr int32_t kAdlErrNotInit = -2;
constexpr int32_t kAdlErrInvalidParam = -3;
constexpr int32_t kAdlErrInvalidParamSize = -4;
constexpr int32_t kAdlErrInvalidAdapterIndex = -5;
constexpr int32_t kAdlErrInvalidControllerIndex = -6;
constexpr int32_t kAdlErrNullPointer = -9;

constexpr int32_t kAdlVendorIdAmd = 1002;  // decimal, as the library reports it

// One record per library adapter, filled by the library. The program reads
// iAdapterIndex, iVendorID and iBusNumber (the library lists several logical
// adapters per card, all with the card's PCI bus number, so distinct bus numbers
// tell the cards apart); the rest is the library's.
struct AdlAdapterInfoRecord {
    int32_t iSize;                 // 0
    int32_t iAdapterIndex;         // 4
    char strUDID[256];             // 8
    int32_t iBusNumber;            // 264
    int32_t iDeviceNumber;         // 268
    int32_t iFunctionNumber;       // 272
    int32_t iVendorID;             // 276
    char strAdapterName[256];      // 280
    char strDisplayName[256];      // 536
    int32_t iPresent;              // 792
    int32_t iExist;                // 796
    char strDriverPath[256];       // 800
    char strDriverPathExt[256];    // 1056
    char strPNPString[256];        // 1312
    int32_t iOSDisplayIndex;       // 1568
};
static_assert(sizeof(AdlAdapterInfoRecord) == 1572, "adapter information record size");
static_assert(offsetof(AdlAdapterInfoRecord, iAdapterIndex) == 4, "adapter index offset");
static_assert(offsetof(AdlAdapterInfoRecord, iBusNumber) == 264, "bus number offset");
static_assert(offsetof(AdlAdapterInfoRecord, iVendorID) == 276, "vendor id offset");
static_assert(offsetof(AdlAdapterInfoRecord, iOSDisplayIndex) == 1568, "last field offset");

// Thermal controller reading: iSize = 8, iTemperature in millidegrees Celsius.
struct AdlTemperatureRecord {
    int32_t iSize;         // 0
    int32_t iTemperature;  // 4
};
static_assert(sizeof(AdlTemperatureRecord) == 8, "temperature record size");
static_assert(offsetof(AdlTemperatureRecord, iTemperature) == 4, "temperature offset");

// Fan-speed capabilities: iSize = 24, the rest filled by the library (unused here).
struct AdlFanSpeedInfoRecord {
    int32_t iSize;             // 0
    int32_t iFlags;            // 4
    int32_t iMinPercent;       // 8
    int32_t iMaxPercent;       // 12
    int32_t iMinRPM;           // 16
    int32_t iMaxRPM;           // 20
};
static_assert(sizeof(AdlFanSpeedInfoRecord) == 24, "fan-speed information record size");

constexpr int32_t kAdlFanSpeedInfoSize = 24;
constexpr int32_t kAdlFanSpeedTypePercent = 1;
constexpr int32_t kAdlFanSpeedFlagUserDefined = 1;

// Fan speed value. The program sends iSize = 0 (not 16): the library must accept it.
struct AdlFanSpeedValueRecord {
    int32_t iSize;        // 0
    int32_t iSpeedType;   // 4: 1 = percent
    int32_t iFanSpeed;    // 8
    int32_t iFlags;       // 12: 1 = user-defined speed
};
static_assert(sizeof(AdlFanSpeedValueRecord) == 16, "fan-speed value record size");
static_assert(offsetof(AdlFanSpeedValueRecord, iSpeedType) == 4, "speed type offset");
static_assert(offsetof(AdlFanSpeedValueRecord, iFanSpeed) == 8, "fan speed offset");
static_assert(offsetof(AdlFanSpeedValueRecord, iFlags) == 12, "fan speed flags offset");

constexpr int32_t kAdlI2cActionRead = 1;
constexpr int32_t kAdlI2cActionWrite = 2;
constexpr int32_t kAdlI2cRecordSize = 32;
constexpr int32_t kAdlI2cLine = 1;
constexpr int32_t kAdlI2cSpeed = 10;

// One raw I2C transfer of iDataSize bytes at pcData.
struct AdlI2cRecord {
    int32_t iSize;       // 0: 32
    int32_t iLine;       // 4: 1
    int32_t iAddress;    // 8: 0x5C, 8-bit form of the fan controller's address
    int32_t iOffset;     // 12: register number
    int32_t iAction;     // 16: 1 = read, 2 = write
    int32_t iSpeed;      // 20: 10
    int32_t iDataSize;   // 24: 1
    uint8_t* pcData;     // 28
};
static_assert(offsetof(AdlI2cRecord, iLine) == 4, "I2C line field");
static_assert(offsetof(AdlI2cRecord, iAddress) == 8, "I2C address field");
static_assert(offsetof(AdlI2cRecord, iOffset) == 12, "I2C offset field");
static_assert(offsetof(AdlI2cRecord, iAction) == 16, "I2C action field");
static_assert(offsetof(AdlI2cRecord, iSpeed) == 20, "I2C speed field");
static_assert(offsetof(AdlI2cRecord, iDataSize) == 24, "I2C data size field");
static_assert(sizeof(void*) != 4 || offsetof(AdlI2cRecord, pcData) == 28, "I2C data pointer field");
static_assert(sizeof(void*) != 4 || sizeof(AdlI2cRecord) == 32, "I2C record size");

// Video BIOS identification: three 256-character fields; the first is the part number.
struct AdlBiosInfoRecord {
    char strPartNumber[256];  // 0
    char strVersion[256];     // 256
    char strDate[256];        // 512
};
static_assert(sizeof(AdlBiosInfoRecord) == 768, "BIOS record size");
static_assert(offsetof(AdlBiosInfoRecord, strVersion) == 256, "BIOS version offset");

// One CrossFire combination as listed by the capability call.
struct AdlCrossfireComb {
    int32_t iNumLinkAdapter;     // 0
    int32_t iAdaptLink[3];       // 4
};
static_assert(sizeof(AdlCrossfireComb) == 16, "CrossFire combination size");

// CrossFire state of one combination: an active pair has iSupported = 1, iState = 1.
struct AdlCrossfireInfoRecord {
    int32_t iErrorCode;   // 0
    int32_t iState;       // 4
    int32_t iSupported;   // 8
};
static_assert(sizeof(AdlCrossfireInfoRecord) == 12, "CrossFire information record size");
static_assert(offsetof(AdlCrossfireInfoRecord, iState) == 4, "CrossFire state offset");
static_assert(offsetof(AdlCrossfireInfoRecord, iSupported) == 8, "CrossFire supported offset");

// The allocator the library calls for memory it returns to the caller.
typedef void* (VANTREL_ADL_CALLBACK* AdlMainMemoryAllocFn)(int32_t byteCount);

typedef int32_t (VANTREL_ADL_CALL* AdlMainControlCreateFn)(AdlMainMemoryAllocFn callback,
                                                           int32_t connectedAdaptersOnly);
typedef int32_t (VANTREL_ADL_CALL* AdlMainControlDestroyFn)();
typedef int32_t (VANTREL_ADL_CALL* AdlAdapterNumberOfAdaptersGetFn)(int32_t* count);
typedef int32_t (VANTREL_ADL_CALL* AdlAdapterAdapterInfoGetFn)(AdlAdapterInfoRecord* buffer,
                                                               int32_t byteLength);
typedef int32_t (VANTREL_ADL_CALL* AdlAdapterActiveGetFn)(int32_t adapterIndex, int32_t* active);
typedef int32_t (VANTREL_ADL_CALL* AdlAdapterVideoBiosInfoGetFn)(int32_t adapterIndex,
                                                                 AdlBiosInfoRecord* info);
typedef int32_t (VANTREL_ADL_CALL* AdlAdapterCrossfireCapsFn)(int32_t adapterIndex,
                                                              int32_t* preferred,
                                                              int32_t* combinationCount,
                                                              AdlCrossfireComb** combinations);
typedef int32_t (VANTREL_ADL_CALL* AdlAdapterCrossfireGetFn)(int32_t adapterIndex,
                                                             AdlCrossfireComb* combination,
                                                             AdlCrossfireInfoRecord* info);
typedef int32_t (VANTREL_ADL_CALL* AdlOverdrive5TemperatureGetFn)(int32_t adapterIndex,
                                                                  int32_t thermalController,
                                                                  AdlTemperatureRecord* temperature);
typedef int32_t (VANTREL_ADL_CALL* AdlOverdrive5FanSpeedInfoGetFn)(int32_t adapterIndex,
                                                                   int32_t thermalController,
                                                                   AdlFanSpeedInfoRecord* info);
typedef int32_t (VANTREL_ADL_CALL* AdlOverdrive5FanSpeedGetFn)(int32_t adapterIndex,
                                                               int32_t thermalController,
                                                               AdlFanSpeedValueRecord* value);
typedef int32_t (VANTREL_ADL_CALL* AdlOverdrive5FanSpeedSetFn)(int32_t adapterIndex,
                                                               int32_t thermalController,
                                                               AdlFanSpeedValueRecord* value);
typedef int32_t (VANTREL_ADL_CALL* AdlOverdrive5FanSpeedToDefaultSetFn)(int32_t adapterIndex,
                                                                        int32_t thermalController);
typedef int32_t (VANTREL_ADL_CALL* AdlDisplayWriteAndReadI2cFn)(int32_t adapterIndex,
                                                                AdlI2cRecord* transfer);

// Library file names, tried in this order, and the exported entry-point names.
constexpr const char* kAdlLibraryName = "atiadlxx.dll";
constexpr const char* kAdlLibraryFallbackName = "atiadlxy.dll";

constexpr const char* kAdlMainControlCreate = "ADL_Main_Control_Create";
constexpr const char* kAdlMainControlDestroy = "ADL_Main_Control_Destroy";
constexpr const char* kAdlAdapterNumberOfAdaptersGet = "ADL_Adapter_NumberOfAdapters_Get";
constexpr const char* kAdlAdapterAdapterInfoGet = "ADL_Adapter_AdapterInfo_Get";
constexpr const char* kAdlAdapterActiveGet = "ADL_Adapter_Active_Get";
constexpr const char* kAdlAdapterVideoBiosInfoGet = "ADL_Adapter_VideoBiosInfo_Get";
constexpr const char* kAdlAdapterCrossfireCaps = "ADL_Adapter_Crossfire_Caps";
constexpr const char* kAdlAdapterCrossfireGet = "ADL_Adapter_Crossfire_Get";
constexpr const char* kAdlOverdrive5TemperatureGet = "ADL_Overdrive5_Temperature_Get";
constexpr const char* kAdlOverdrive5FanSpeedInfoGet = "ADL_Overdrive5_FanSpeedInfo_Get";
constexpr const char* kAdlOverdrive5FanSpeedGet = "ADL_Overdrive5_FanSpeed_Get";
constexpr const char* kAdlOverdrive5FanSpeedSet = "ADL_Overdrive5_FanSpeed_Set";
constexpr const char* kAdlOverdrive5FanSpeedToDefaultSet = "ADL_Overdrive5_FanSpeedToDefault_Set";
constexpr const char* kAdlDisplayWriteAndReadI2c = "ADL_Display_WriteAndReadI2C";
