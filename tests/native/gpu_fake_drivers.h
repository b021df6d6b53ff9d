#pragma once
// In-process fakes of the two driver libraries behind a fake loader. Each fake keeps
// a journal of the calls it received, one line per call, so tests can compare whole
// call sequences; each checks the fixed fields of the records it is handed and
// journals "bad ..." when one is wrong.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gpu/DriverLoader.h"
#include "gpu/amd/AdlDefs.h"
#include "gpu/nvidia/NvApiDefs.h"

using Journal = std::vector<std::string>;

// Libraries by file name, each with its exports.
class FakeLoader final : public DriverLibraryLoader {
public:
    void AddLibrary(const std::string& fileName, std::map<std::string, DriverEntry> exports);
    void MarkLoaded(const std::string& fileName) { alreadyLoaded_.insert(fileName); }
    void RemoveExport(const std::string& fileName, const std::string& name);

    DriverModule LoadLibraryByName(const char* fileName) override;
    DriverModule FindLoadedLibrary(const char* fileName) override;
    DriverEntry FindEntryPoint(DriverModule module, const char* name) override;

    Journal loads;  // "load x.dll", "find x.dll"

private:
    struct Library {
        std::string name;
        std::map<std::string, DriverEntry> exports;
    };
    std::vector<Library> libraries_;  // module handle = address of the element; no resize after use
    std::set<std::string> alreadyLoaded_;
    Library* Find(const std::string& fileName);
};

struct FakeAdlAdapter {
    int32_t index;
    int32_t vendor;
    int32_t bus;
    bool active;
};

// The AMD library: one global instance reached by the exported functions.
struct FakeAdl {
    std::vector<FakeAdlAdapter> adapters;
    std::string biosPartNumber = "113-C0000100-101";
    int32_t createStatus = kAdlOk;
    int32_t countStatus = kAdlOk;
    int32_t crossfireSupported = 0;
    int32_t crossfireState = 0;
    bool allocateCombinationList = true;  // through the caller's allocator
    AdlCrossfireComb staticCombination{};
    void* handedOutList = nullptr;
    int32_t temperatureMilli = 45000;
    int32_t temperatureStatus = kAdlOk;
    std::map<int32_t, int32_t> temperatureMilliOf;  // by adapter index; others read temperatureMilli
    std::set<int32_t> temperatureFailing;           // adapter indexes whose temperature read fails
    bool fanSpeedUntouched = false;
    int32_t fanSpeed = 40;
    bool controllerPresent = true;
    int32_t transfersToFail = 0;  // the next this many controller transfers fail
    std::map<int32_t, std::array<uint8_t, 256>> registers;  // by adapter index
    AdlFanSpeedValueRecord lastSpeedSet{};
    Journal calls;

    static FakeAdl& Instance();
    static void Reset() { Instance() = FakeAdl(); }
    static std::map<std::string, DriverEntry> Exports();
};

// The NVIDIA library: nvapi_QueryInterface and the functions behind the identifiers.
struct FakeNvApi {
    std::vector<NvPhysicalGpuHandle> gpus;
    std::set<uint32_t> missing;                 // identifiers the library does not provide
    std::map<uint32_t, int32_t> failing;        // identifier -> status it returns
    int32_t transfersToFail = 0;                // the next this many controller transfers fail
    uint32_t vbiosRevision = 0x70;
    uint32_t vbiosOemRevision = 0x4;
    std::map<NvPhysicalGpuHandle, int32_t> temperature;
    std::set<NvPhysicalGpuHandle> thermalFailing;  // GPUs whose thermal read fails
    int32_t coolerLevel = 35;
    int32_t coolerPolicy = 16;
    std::map<NvPhysicalGpuHandle, std::array<uint8_t, 256>> registers;
    NvCoolerLevelsRecord lastLevels{};
    uint32_t lastCoolerArgument = 0;
    Journal queries;  // identifiers asked for, "QI 0x..."
    Journal calls;

    static FakeNvApi& Instance();
    static void Reset() { Instance() = FakeNvApi(); }
    static std::map<std::string, DriverEntry> Exports();
    static NvPhysicalGpuHandle Handle(int n);
    int GpuNumber(NvPhysicalGpuHandle gpu) const;
};

std::string Hex2(unsigned value);
