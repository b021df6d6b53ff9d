// Our driver declarations pinned to the drivers' published values. The back-ends
// and the simulated card read the same headers, so a mistyped identifier, size or
// register there would pass every other test: both sides would agree on the wrong
// value. The literals below are written out by hand from the interface description,
// never taken from the headers.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "gpu/amd/AdlDefs.h"
#include "gpu/fancontroller/ControllerRegisters.h"
#include "gpu/nvidia/NvApiDefs.h"

namespace {

// One numeric pin: a label printed on failure, the value as the headers declare it, and the
// hand-written literal. int64_t holds sizes, offsets, negative statuses such as -3 and identifiers
// above 0x7FFFFFFF such as 0xE5AC921F without changing any of them.
struct NumberPin {
    const char* what;
    int64_t declared;
    int64_t literal;
};

// One name pin. The declared side is a std::string so that EXPECT_EQ compares the characters
// rather than two pointers.
struct NamePin {
    const char* what;
    std::string declared;
    const char* literal;
};

// Checks every pin in the half-open range [begin, end) with a non-fatal EXPECT_EQ, so one run
// reports every mismatch rather than stopping at the first; an empty range checks nothing.
void ExpectPinned(const NumberPin* begin, const NumberPin* end)
{
    for (const NumberPin* p = begin; p != end; ++p) {
        // The streamed label names the failing pin, since two bare numbers rarely identify which
        // entry went wrong.
        EXPECT_EQ(p->declared, p->literal) << p->what;
    }
}

// Compares three tables with hand-typed values: numbers for sizes, offsets, statuses, identifiers
// and registers; pointer-bearing layouts, checked only when pointers are 4 bytes; and library and
// export names. The controller address is pinned twice, once as the byte 0x5C and once as the
// 7-bit 0x2E shifted left, so both forms must agree.
TEST(DriverDeclarations, MatchTheDriversPublishedValues)
{
    // Version words pack the record size into the low 16 bits with the version above it. The
    // thermal record is 68 bytes (0x44) at version 2, giving 0x00020044. The cooler settings
    // record is 1288 bytes (0x508) at version 3, and the cooler levels record is 164 bytes (0xA4)
    // at version 1. The I2C word's low half, 0x2C, is the 44-byte 32-bit I2C record. The 164 bytes
    // of cooler levels are 4 bytes of version plus 20 pairs of 8 bytes, with each policy 4 bytes
    // into its pair.
    const NumberPin numbers[] = {
        // AMD display library: records and the values the program sends.
        {"ADL success status", kAdlOk, 0},
        {"AMD vendor id as the library reports it", kAdlVendorIdAmd, 1002},
        {"adapter information record size", sizeof(AdlAdapterInfoRecord), 1572},
        {"adapter information: adapter index offset", offsetof(AdlAdapterInfoRecord, iAdapterIndex), 4},
        {"adapter information: vendor id offset", offsetof(AdlAdapterInfoRecord, iVendorID), 276},
        {"temperature record size", sizeof(AdlTemperatureRecord), 8},
        {"temperature record: size field offset", offsetof(AdlTemperatureRecord, iSize), 0},
        {"temperature record: temperature offset", offsetof(AdlTemperatureRecord, iTemperature), 4},
        {"fan-speed information record size", sizeof(AdlFanSpeedInfoRecord), 24},
        {"fan-speed information size sent", kAdlFanSpeedInfoSize, 24},
        {"fan-speed value record size", sizeof(AdlFanSpeedValueRecord), 16},
        {"fan-speed value: speed type offset", offsetof(AdlFanSpeedValueRecord, iSpeedType), 4},
        {"fan-speed value: speed offset", offsetof(AdlFanSpeedValueRecord, iFanSpeed), 8},
        {"fan-speed value: flags offset", offsetof(AdlFanSpeedValueRecord, iFlags), 12},
        {"fan-speed type percent", kAdlFanSpeedTypePercent, 1},
        {"fan-speed flag user-defined", kAdlFanSpeedFlagUserDefined, 1},
        {"I2C record size sent", kAdlI2cRecordSize, 32},
        {"I2C line", kAdlI2cLine, 1},
        {"I2C speed", kAdlI2cSpeed, 10},
        {"I2C action read", kAdlI2cActionRead, 1},
        {"I2C action write", kAdlI2cActionWrite, 2},
        {"I2C record: line offset", offsetof(AdlI2cRecord, iLine), 4},
        {"I2C record: address offset", offsetof(AdlI2cRecord, iAddress), 8},
        {"I2C record: offset field offset", offsetof(AdlI2cRecord, iOffset), 12},
        {"I2C record: action offset", offsetof(AdlI2cRecord, iAction), 16},
        {"I2C record: speed offset", offsetof(AdlI2cRecord, iSpeed), 20},
        {"I2C record: data size offset", offsetof(AdlI2cRecord, iDataSize), 24},
        {"BIOS record size", sizeof(AdlBiosInfoRecord), 768},
        {"BIOS record: part number offset", offsetof(AdlBiosInfoRecord, strPartNumber), 0},
        {"BIOS record: part number length", sizeof(AdlBiosInfoRecord::strPartNumber), 256},
        {"CrossFire record size", sizeof(AdlCrossfireInfoRecord), 12},
        {"CrossFire record: error code offset", offsetof(AdlCrossfireInfoRecord, iErrorCode), 0},
        {"CrossFire record: state offset", offsetof(AdlCrossfireInfoRecord, iState), 4},
        {"CrossFire record: supported offset", offsetof(AdlCrossfireInfoRecord, iSupported), 8},

        // NVAPI: status words, identifiers, records, values sent.
        {"NVAPI success", kNvOk, 0},
        {"NVAPI error", kNvError, -1},
        {"NVAPI library not found", kNvLibraryNotFound, -2},
        {"NVAPI function not provided", kNvNoImplementation, -3},
        {"physical GPU handle array", kNvMaxPhysicalGpus, 64},
        {"initialise", kNvIdInitialize, 0x0150E828},
        {"NvAPI_EnumPhysicalGPUs", kNvIdEnumPhysicalGPUs, 0xE5AC921F},
        {"NvAPI_EnumNvidiaDisplayHandle", kNvIdEnumNvidiaDisplayHandle, 0x9ABDD40D},
        {"NvAPI_GetAssociatedDisplayOutputId", kNvIdGetAssociatedDisplayOutputId, 0xD995937E},
        {"NvAPI_GPU_GetVbiosRevision", kNvIdGpuGetVbiosRevision, 0xACC3DA0A},
        {"NvAPI_GPU_GetVbiosOEMRevision", kNvIdGpuGetVbiosOEMRevision, 0x2D43FB31},
        {"NvAPI_GPU_GetThermalSettings", kNvIdGpuGetThermalSettings, 0xE3640A56},
        {"cooler settings", kNvIdGpuGetCoolerSettings, 0xDA141340},
        {"cooler levels", kNvIdGpuSetCoolerLevels, 0x891FA0AE},
        {"I2C read", kNvIdI2cRead, 0x4D7B0709},
        {"I2C write", kNvIdI2cWrite, 0x283AC65A},
        {"version word: size low, version high", NvVersionWord(0x44, 2), 0x00020044},
        {"thermal settings record size", sizeof(NvThermalSettingsRecord), 68},
        {"thermal settings version word", kNvThermalSettingsVersion, 0x00020044},
        {"thermal settings: first sensor's temperature offset",
         offsetof(NvThermalSettingsRecord, sensor) + offsetof(NvThermalSensor, currentTemp), 20},
        {"cooler settings record size", sizeof(NvCoolerSettingsRecord), 1288},
        {"cooler settings version word", kNvCoolerSettingsVersion, 0x00030508},
        {"cooler settings: first cooler's level offset",
         offsetof(NvCoolerSettingsRecord, cooler) + offsetof(NvCoolerEntry, currentLevel), 32},
        {"cooler levels record size", sizeof(NvCoolerLevelsRecord), 164},
        {"cooler levels version word", kNvCoolerLevelsVersion, 0x000100A4},
        {"cooler levels: pairs", sizeof(NvCoolerLevelsRecord::cooler) / sizeof(NvCoolerLevel), 20},
        {"cooler levels: first level offset", offsetof(NvCoolerLevelsRecord, cooler), 4},
        {"cooler levels: first policy offset", offsetof(NvCoolerLevelsRecord, cooler) + offsetof(NvCoolerLevel, policy),
         8},
        {"cooler levels argument", kNvCoolerLevelsCoolerArgument, 7},
        {"policy: fixed level", kNvCoolerPolicyManual, 1},
        {"policy: back to the driver", kNvCoolerPolicyAuto, 0x20},
        {"I2C version word", kNvI2cVersion, 0x0003002C},
        {"I2C speed word", kNvI2cSpeed, 35},
        {"I2C port id", kNvI2cPortId, 1},
        {"I2C record: display mask offset", offsetof(NvI2cRecord, displayMask), 4},
        {"I2C record: DDC flag offset", offsetof(NvI2cRecord, isDdcPort), 8},
        {"I2C record: device address offset", offsetof(NvI2cRecord, deviceAddress), 9},

        // The board fan controller.
        {"device address byte", kFanControllerAddress, 0x5C},
        {"device address: 7-bit 0x2E shifted left", kFanControllerAddress, 0x2E << 1},
        {"BoardTemperature", kRegBoardTemperature, 0x02},
        {"TachCountHigh", kRegTachCountHigh, 0x10},
        {"TachCountLow", kRegTachCountLow, 0x13},
        {"Fan2Duty", kRegFan2Duty, 0x60},
        {"Fan2Mode", kRegFan2Mode, 0x64},
        {"CurveTemperature[0]", kRegCurveTemperature0, 0x80},
        {"CurveDuty[0]", kRegCurveDuty0, 0x85},
        {"Fan2Mode automatic", kFan2ModeAutomatic, 1},
        {"Fan2Mode manual", kFan2ModeManual, 0},
    };
    // Every numeric pin is compared on any build because none of these layouts contains a pointer.
    ExpectPinned(std::begin(numbers), std::end(numbers));

    // Records that carry a pointer have the published layout in the 32-bit program
    // only; the Windows build of this test checks them.
    const NumberPin pointerLayouts[] = {
        {"ADL I2C record size", sizeof(AdlI2cRecord), 32},
        {"ADL I2C record: data pointer offset", offsetof(AdlI2cRecord, pcData), 28},
        {"NVAPI I2C record size", sizeof(NvI2cRecord), 44},
        {"NVAPI I2C record: register pointer offset", offsetof(NvI2cRecord, registerAddress), 12},
        {"NVAPI I2C record: register size offset", offsetof(NvI2cRecord, registerAddressSize), 16},
        {"NVAPI I2C record: data pointer offset", offsetof(NvI2cRecord, data), 20},
        {"NVAPI I2C record: data size offset", offsetof(NvI2cRecord, dataSize), 24},
        {"NVAPI I2C record: speed offset", offsetof(NvI2cRecord, speed), 28},
        {"NVAPI I2C record: speed in kHz offset", offsetof(NvI2cRecord, speedKhz), 32},
        {"NVAPI I2C record: port id offset", offsetof(NvI2cRecord, portId), 36},
        {"NVAPI I2C record: port-id-set offset", offsetof(NvI2cRecord, isPortIdSet), 40},
    };
    // When pointers are not 4 bytes, these records' sizes and the offsets after each pointer
    // differ from the listed values. The array still compiles there, since sizeof and offsetof
    // work on any build, but it is not compared.
    if (sizeof(void*) == 4) {
        ExpectPinned(std::begin(pointerLayouts), std::end(pointerLayouts));
    }

    // These are the file names of both AMD libraries and the NVIDIA library, and the exact export
    // names the loader asks for. A slip in one of these strings would leave an entry unresolved
    // against the real drivers, while the fake drivers, keyed by the same constants, would still
    // match.
    const NamePin names[] = {
        {"AMD library", kAdlLibraryName, "atiadlxx.dll"},
        {"AMD library, second name", kAdlLibraryFallbackName, "atiadlxy.dll"},
        {"context create", kAdlMainControlCreate, "ADL_Main_Control_Create"},
        {"context destroy", kAdlMainControlDestroy, "ADL_Main_Control_Destroy"},
        {"adapter count", kAdlAdapterNumberOfAdaptersGet, "ADL_Adapter_NumberOfAdapters_Get"},
        {"adapter information", kAdlAdapterAdapterInfoGet, "ADL_Adapter_AdapterInfo_Get"},
        {"adapter active", kAdlAdapterActiveGet, "ADL_Adapter_Active_Get"},
        {"video BIOS", kAdlAdapterVideoBiosInfoGet, "ADL_Adapter_VideoBiosInfo_Get"},
        {"CrossFire capabilities", kAdlAdapterCrossfireCaps, "ADL_Adapter_Crossfire_Caps"},
        {"CrossFire state", kAdlAdapterCrossfireGet, "ADL_Adapter_Crossfire_Get"},
        {"temperature", kAdlOverdrive5TemperatureGet, "ADL_Overdrive5_Temperature_Get"},
        {"fan-speed information", kAdlOverdrive5FanSpeedInfoGet, "ADL_Overdrive5_FanSpeedInfo_Get"},
        {"fan-speed read", kAdlOverdrive5FanSpeedGet, "ADL_Overdrive5_FanSpeed_Get"},
        {"fan-speed set", kAdlOverdrive5FanSpeedSet, "ADL_Overdrive5_FanSpeed_Set"},
        {"fan-speed default", kAdlOverdrive5FanSpeedToDefaultSet, "ADL_Overdrive5_FanSpeedToDefault_Set"},
        {"I2C transfer", kAdlDisplayWriteAndReadI2c, "ADL_Display_WriteAndReadI2C"},
        {"NVIDIA library", kNvApiLibraryName, "nvapi.dll"},
        {"NVIDIA export", kNvApiQueryInterfaceName, "nvapi_QueryInterface"},
    };
    // Each comparison is a std::string against a C string, so it checks the characters, and a
    // failure prints both texts together with the label.
    for (const NamePin& p : names) {
        EXPECT_EQ(p.declared, p.literal) << p.what;
    }
}

}  // namespace
