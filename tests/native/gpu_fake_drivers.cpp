/*
 * Imitates the AMD display library and NVAPI so the GPU back-end can run without a card.
 * FakeLoader keeps named libraries, each a map from export name to function, and returns a Library
 * pointer as the module handle that FindEntryPoint later casts back. Each fake driver function
 * first appends a line to its singleton's calls journal, then checks the record it was given
 * against the pinned sizes and constants, then reads or writes the singleton's state. Fields on
 * the singletons inject statuses, failing adapters or GPUs, and a countdown of failing I2C
 * transfers. NVAPI exports only its query function, which maps each interface identifier to a
 * fake.
 */
#include "gpu_fake_drivers.h"

#include <cstdio>
#include <cstring>

// Formats as 0x followed by at least two upper-case hex digits, e.g. 0x5C or 0x13, so journal
// lines show offsets the way the register constants are written.
std::string Hex2(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%02X", value);
    return text;
}

void FakeLoader::AddLibrary(const std::string& fileName, std::map<std::string, DriverEntry> exports)
{
    // Module handles are pointers into libraries_, so the vector must not reallocate after one is
    // handed out. Reserving eight slots keeps those pointers stable for up to eight libraries.
    libraries_.reserve(8);
    libraries_.push_back(Library{fileName, std::move(exports)});
}

// Erasing an export makes FindEntryPoint return null for that name, which lets a test present a
// library lacking one function. An unknown file or name is ignored.
void FakeLoader::RemoveExport(const std::string& fileName, const std::string& name)
{
    if (Library* library = Find(fileName)) {
        library->exports.erase(name);
    }
}

// Linear search by exact file name. If a name was added twice, the first entry wins.
FakeLoader::Library* FakeLoader::Find(const std::string& fileName)
{
    for (auto& library : libraries_) {
        if (library.name == fileName) {
            return &library;
        }
    }
    return nullptr;
}

// Journals the request, then returns the registered library as an opaque handle, or null when no
// library of that name was added.
DriverModule FakeLoader::LoadLibraryByName(const char* fileName)
{
    loads.push_back(std::string("load ") + fileName);
    return Find(fileName);
}

// Succeeds only for names in alreadyLoaded_, so tests can choose which library counts as already
// present. Both lookups are journalled in loads, letting tests check which was tried and in what
// order.
DriverModule FakeLoader::FindLoadedLibrary(const char* fileName)
{
    loads.push_back(std::string("find ") + fileName);
    return alreadyLoaded_.count(fileName) != 0 ? Find(fileName) : nullptr;
}

// module must be a non-null handle returned by this loader. A name that is not exported gives
// null.
DriverEntry FakeLoader::FindEntryPoint(DriverModule module, const char* name)
{
    auto* library = static_cast<Library*>(module);
    auto it = library->exports.find(name);
    return it == library->exports.end() ? nullptr : it->second;
}

// ---- AMD ----

namespace {

FakeAdl& Adl()
{
    return FakeAdl::Instance();
}

// Matches the adapter's index field, not its position in adapters, so tests can use sparse
// indices. Returns null when none matches.
const FakeAdlAdapter* AdlAdapter(int32_t index)
{
    for (const auto& adapter : Adl().adapters) {
        if (adapter.index == index) {
            return &adapter;
        }
    }
    return nullptr;
}

// The allocator passed to Create. CrossfireCaps calls it when allocateCombinationList is set, so
// Create must run first in that mode.
AdlMainMemoryAllocFn g_adlAllocator = nullptr;

// Journals the connected flag and returns createStatus, which lets a test make initialisation
// fail.
int32_t VANTREL_ADL_CALL AdlCreate(AdlMainMemoryAllocFn callback, int32_t connected)
{
    g_adlAllocator = callback;
    Adl().calls.push_back("Create " + std::to_string(connected));
    return Adl().createStatus;
}

int32_t VANTREL_ADL_CALL AdlDestroy()
{
    Adl().calls.push_back("Destroy");
    return kAdlOk;
}

// The count is written even when countStatus reports failure.
int32_t VANTREL_ADL_CALL AdlCount(int32_t* count)
{
    Adl().calls.push_back("NumberOfAdapters");
    *count = static_cast<int32_t>(Adl().adapters.size());
    return Adl().countStatus;
}

// Fills as many records as fit in byteLength, capped at the adapter count: 3144 bytes holds 3144 /
// 1572 = 2 records. The length is journalled so tests can check the buffer size the caller
// computed. The status is always success.
int32_t VANTREL_ADL_CALL AdlInfo(AdlAdapterInfoRecord* buffer, int32_t byteLength)
{
    Adl().calls.push_back("AdapterInfo " + std::to_string(byteLength));
    const size_t n = static_cast<size_t>(byteLength) / sizeof(AdlAdapterInfoRecord);
    for (size_t i = 0; i < n && i < Adl().adapters.size(); ++i) {
        buffer[i].iSize = sizeof(AdlAdapterInfoRecord);
        buffer[i].iAdapterIndex = Adl().adapters[i].index;
        buffer[i].iVendorID = Adl().adapters[i].vendor;
        buffer[i].iBusNumber = Adl().adapters[i].bus;
    }
    return kAdlOk;
}

// An unknown index reports the adapter as inactive and returns an error.
int32_t VANTREL_ADL_CALL AdlActive(int32_t index, int32_t* active)
{
    Adl().calls.push_back("Active " + std::to_string(index));
    const FakeAdlAdapter* adapter = AdlAdapter(index);
    *active = adapter != nullptr && adapter->active ? 1 : 0;
    return adapter != nullptr ? kAdlOk : kAdlError;
}

int32_t VANTREL_ADL_CALL AdlBios(int32_t index, AdlBiosInfoRecord* info)
{
    Adl().calls.push_back("VideoBiosInfo " + std::to_string(index));
    if (AdlAdapter(index) == nullptr) {
        return kAdlError;
    }
    // Copies at most 255 bytes and never writes the last byte of the 256-byte field, so a
    // caller-zeroed record stays terminated even for a long part number.
    std::strncpy(info->strPartNumber, Adl().biosPartNumber.c_str(), sizeof(info->strPartNumber) - 1);
    return kAdlOk;
}

int32_t VANTREL_ADL_CALL AdlCrossfireCaps(int32_t index, int32_t* preferred, int32_t* count,
                                          AdlCrossfireComb** list)
{
    Adl().calls.push_back("CrossfireCaps " + std::to_string(index));
    *preferred = 0;
    *count = 1;
    // The list either comes from the caller's allocator and is zeroed, or points at the
    // singleton's own record. Either way it is remembered in handedOutList.
    if (Adl().allocateCombinationList) {
        *list = static_cast<AdlCrossfireComb*>(g_adlAllocator(sizeof(AdlCrossfireComb)));
        std::memset(*list, 0, sizeof(AdlCrossfireComb));
    } else {
        *list = &Adl().staticCombination;
    }
    Adl().handedOutList = *list;
    return kAdlOk;
}

int32_t VANTREL_ADL_CALL AdlCrossfireGet(int32_t index, AdlCrossfireComb* combination, AdlCrossfireInfoRecord* info)
{
    // Journals whether the caller passed back exactly the list CrossfireCaps handed out or some
    // other pointer.
    Adl().calls.push_back(std::string("CrossfireGet ") + std::to_string(index) +
                          (combination == Adl().handedOutList ? " list" : " other"));
    info->iSupported = Adl().crossfireSupported;
    info->iState = Adl().crossfireState;
    return kAdlOk;
}

int32_t VANTREL_ADL_CALL AdlTemperature(int32_t index, int32_t controller, AdlTemperatureRecord* record)
{
    Adl().calls.push_back("Temperature " + std::to_string(index) + " " + std::to_string(controller));
    // A wrong size is journalled but not rejected, so the call still goes on and the test finds
    // the mistake in calls.
    if (record->iSize != 8) {
        Adl().calls.push_back("bad temperature size");
    }
    // Fails for an unknown adapter, for a failing global status, or for an index listed in
    // temperatureFailing.
    if (AdlAdapter(index) == nullptr || Adl().temperatureStatus != kAdlOk ||
        Adl().temperatureFailing.count(index) != 0) {
        return kAdlError;
    }
    const auto own = Adl().temperatureMilliOf.find(index);
    // A per-adapter value in temperatureMilliOf overrides the shared temperatureMilli.
    record->iTemperature = own != Adl().temperatureMilliOf.end() ? own->second : Adl().temperatureMilli;
    return kAdlOk;
}

int32_t VANTREL_ADL_CALL AdlFanInfo(int32_t index, int32_t controller, AdlFanSpeedInfoRecord* info)
{
    Adl().calls.push_back("FanSpeedInfo " + std::to_string(index) + " " + std::to_string(controller));
    if (info->iSize != 24) {
        Adl().calls.push_back("bad fan info size");
    }
    // Only the size is checked; no fields of the record are filled.
    return kAdlOk;
}

bool FanValueFixedFieldsOk(const AdlFanSpeedValueRecord* value)
{
    // Both the get and the set paths expect iSize 0, speed type percent (1) and the user-defined
    // flag (1).
    return value->iSize == 0 && value->iSpeedType == 1 && value->iFlags == 1;
}

int32_t VANTREL_ADL_CALL AdlFanGet(int32_t index, int32_t controller, AdlFanSpeedValueRecord* value)
{
    Adl().calls.push_back("FanSpeedGet " + std::to_string(index) + " " + std::to_string(controller));
    if (!FanValueFixedFieldsOk(value)) {
        Adl().calls.push_back("bad fan value record");
    }
    // With fanSpeedUntouched set, the read fails without writing iFanSpeed.
    if (Adl().fanSpeedUntouched) {
        return kAdlError;
    }
    value->iFanSpeed = Adl().fanSpeed;
    return kAdlOk;
}

int32_t VANTREL_ADL_CALL AdlFanSet(int32_t index, int32_t controller, AdlFanSpeedValueRecord* value)
{
    Adl().calls.push_back("FanSpeedSet " + std::to_string(index) + " " + std::to_string(controller) + " " +
                          std::to_string(value->iFanSpeed));
    if (!FanValueFixedFieldsOk(value)) {
        Adl().calls.push_back("bad fan value record");
    }
    // The whole record is kept, even when its fixed fields were wrong, so tests can inspect
    // exactly what was sent.
    Adl().lastSpeedSet = *value;
    return kAdlOk;
}

int32_t VANTREL_ADL_CALL AdlFanDefault(int32_t index, int32_t controller)
{
    Adl().calls.push_back("FanSpeedToDefault " + std::to_string(index) + " " + std::to_string(controller));
    return kAdlOk;
}

int32_t VANTREL_ADL_CALL AdlI2c(int32_t index, AdlI2cRecord* transfer)
{
    const bool read = transfer->iAction == kAdlI2cActionRead;
    // The line is journalled before any check, so rejected transfers still appear. A write also
    // shows the byte being written.
    std::string line = std::string(read ? "I2C read " : "I2C write ") + std::to_string(index) + " " +
                       Hex2(static_cast<unsigned>(transfer->iOffset));
    if (!read) {
        line += " " + std::to_string(*transfer->pcData);
    }
    Adl().calls.push_back(line);
    if (transfer->iSize != 32 || transfer->iLine != 1 || transfer->iAddress != 0x5C || transfer->iSpeed != 10 ||
        transfer->iDataSize != 1 || transfer->pcData == nullptr ||
        (transfer->iAction != kAdlI2cActionRead && transfer->iAction != kAdlI2cActionWrite)) {
        Adl().calls.push_back("bad I2C record");
        return kAdlError;
    }
    if (!Adl().controllerPresent || AdlAdapter(index) == nullptr) {
        return kAdlError;
    }
    // The countdown applies only to transfers that passed the checks. For example, a value of 2
    // fails the next two valid transfers and lets the third through.
    if (Adl().transfersToFail > 0) {
        --Adl().transfersToFail;
        return kAdlError;
    }
    // Each adapter index has its own register file, so a write to one adapter never shows up on
    // another.
    auto& registers = Adl().registers[index];
    if (read) {
        *transfer->pcData = registers[static_cast<size_t>(transfer->iOffset)];
    } else {
        registers[static_cast<size_t>(transfer->iOffset)] = *transfer->pcData;
    }
    return kAdlOk;
}

// Converts any function pointer to the loader's DriverEntry type for the export map.
template <class Fn>
DriverEntry Entry(Fn fn)
{
    return reinterpret_cast<DriverEntry>(fn);
}

} // namespace

FakeAdl& FakeAdl::Instance()
{
    // One instance serves the whole test program. Its state carries over between tests until Reset
    // is called, which the fixture does in SetUp.
    static FakeAdl instance;
    return instance;
}

// Keys are the same name constants the back-end looks up, so each lookup resolves to its fake.
std::map<std::string, DriverEntry> FakeAdl::Exports()
{
    return {
        {kAdlMainControlCreate, Entry(&AdlCreate)},
        {kAdlMainControlDestroy, Entry(&AdlDestroy)},
        {kAdlAdapterNumberOfAdaptersGet, Entry(&AdlCount)},
        {kAdlAdapterAdapterInfoGet, Entry(&AdlInfo)},
        {kAdlAdapterActiveGet, Entry(&AdlActive)},
        {kAdlAdapterVideoBiosInfoGet, Entry(&AdlBios)},
        {kAdlAdapterCrossfireCaps, Entry(&AdlCrossfireCaps)},
        {kAdlAdapterCrossfireGet, Entry(&AdlCrossfireGet)},
        {kAdlOverdrive5TemperatureGet, Entry(&AdlTemperature)},
        {kAdlOverdrive5FanSpeedInfoGet, Entry(&AdlFanInfo)},
        {kAdlOverdrive5FanSpeedGet, Entry(&AdlFanGet)},
        {kAdlOverdrive5FanSpeedSet, Entry(&AdlFanSet)},
        {kAdlOverdrive5FanSpeedToDefaultSet, Entry(&AdlFanDefault)},
        {kAdlDisplayWriteAndReadI2c, Entry(&AdlI2c)},
    };
}

// ---- NVIDIA ----

namespace {

FakeNvApi& Nv()
{
    return FakeNvApi::Instance();
}

// Labels a handle by its position in gpus, e.g. gpu0, or "gpu?" for a handle not in the list.
std::string Gpu(NvPhysicalGpuHandle gpu)
{
    const int n = Nv().GpuNumber(gpu);
    return n < 0 ? "gpu?" : "gpu" + std::to_string(n);
}

// On a hit, copies the configured status for id into status and returns true. Otherwise status is
// left as it was.
bool Fails(uint32_t id, int32_t& status)
{
    auto it = Nv().failing.find(id);
    if (it == Nv().failing.end()) {
        return false;
    }
    status = it->second;
    return true;
}

int32_t VANTREL_NVAPI_CALL NvInit()
{
    Nv().calls.push_back("Initialize");
    int32_t status = kNvOk;
    return Fails(kNvIdInitialize, status) ? status : kNvOk;
}

// Copies every configured handle and reports their count. An injected failure leaves both outputs
// unwritten.
int32_t VANTREL_NVAPI_CALL NvEnumGpus(NvPhysicalGpuHandle handles[kNvMaxPhysicalGpus], uint32_t* count)
{
    Nv().calls.push_back("EnumPhysicalGPUs");
    int32_t status = kNvOk;
    if (Fails(kNvIdEnumPhysicalGPUs, status)) {
        return status;
    }
    for (size_t i = 0; i < Nv().gpus.size(); ++i) {
        handles[i] = Nv().gpus[i];
    }
    *count = static_cast<uint32_t>(Nv().gpus.size());
    return kNvOk;
}

int32_t VANTREL_NVAPI_CALL NvEnumDisplay(uint32_t index, NvDisplayHandle* display)
{
    Nv().calls.push_back("EnumNvidiaDisplayHandle " + std::to_string(index));
    int32_t status = kNvOk;
    if (Fails(kNvIdEnumNvidiaDisplayHandle, status)) {
        return status;
    }
    *display = reinterpret_cast<NvDisplayHandle>(static_cast<uintptr_t>(0xD150));
    return kNvOk;
}

int32_t VANTREL_NVAPI_CALL NvOutputId(NvDisplayHandle display, uint32_t* outputId)
{
    Nv().calls.push_back(display == reinterpret_cast<NvDisplayHandle>(static_cast<uintptr_t>(0xD150))
                             ? "GetAssociatedDisplayOutputId display0"
                             : "GetAssociatedDisplayOutputId other");
    int32_t status = kNvOk;
    if (Fails(kNvIdGetAssociatedDisplayOutputId, status)) {
        return status;
    }
    *outputId = 0x100;
    return kNvOk;
}

int32_t VANTREL_NVAPI_CALL NvVbios(NvPhysicalGpuHandle gpu, uint32_t* revision)
{
    Nv().calls.push_back("GetVbiosRevision " + Gpu(gpu));
    int32_t status = kNvOk;
    if (Fails(kNvIdGpuGetVbiosRevision, status)) {
        return status;
    }
    *revision = Nv().vbiosRevision;
    return kNvOk;
}

int32_t VANTREL_NVAPI_CALL NvVbiosOem(NvPhysicalGpuHandle gpu, uint32_t* revision)
{
    Nv().calls.push_back("GetVbiosOEMRevision " + Gpu(gpu));
    int32_t status = kNvOk;
    if (Fails(kNvIdGpuGetVbiosOEMRevision, status)) {
        return status;
    }
    *revision = Nv().vbiosOemRevision;
    return kNvOk;
}

int32_t VANTREL_NVAPI_CALL NvThermal(NvPhysicalGpuHandle gpu, uint32_t sensor, NvThermalSettingsRecord* settings)
{
    Nv().calls.push_back("GetThermalSettings " + Gpu(gpu) + " " + std::to_string(sensor));
    // The version is checked before injected failures, so a wrong version word always yields
    // kNvError.
    if (settings->version != kNvThermalSettingsVersion) {
        Nv().calls.push_back("bad thermal version");
        return kNvError;
    }
    int32_t status = kNvOk;
    if (Fails(kNvIdGpuGetThermalSettings, status)) {
        return status;
    }
    // thermalFailing makes single GPUs fail while the others keep reporting.
    if (Nv().thermalFailing.count(gpu) != 0) {
        return kNvError;
    }
    // Reports one sensor, whose temperature comes from the per-GPU table.
    settings->count = 1;
    settings->sensor[0].currentTemp = Nv().temperature[gpu];
    return kNvOk;
}

int32_t VANTREL_NVAPI_CALL NvCoolerSettings(NvPhysicalGpuHandle gpu, uint32_t cooler, NvCoolerSettingsRecord* settings)
{
    Nv().calls.push_back("GetCoolerSettings " + Gpu(gpu) + " " + std::to_string(cooler));
    if (settings->version != kNvCoolerSettingsVersion) {
        Nv().calls.push_back("bad cooler settings version");
        return kNvError;
    }
    int32_t status = kNvOk;
    if (Fails(kNvIdGpuGetCoolerSettings, status)) {
        return status;
    }
    settings->count = 1;
    settings->cooler[0].currentLevel = Nv().coolerLevel;
    settings->cooler[0].currentPolicy = Nv().coolerPolicy;
    return kNvOk;
}

int32_t VANTREL_NVAPI_CALL NvCoolerLevels(NvPhysicalGpuHandle gpu, uint32_t cooler, NvCoolerLevelsRecord* levels)
{
    // The first pair's level and policy are journalled before the version check, so even a
    // rejected call shows what was requested.
    Nv().calls.push_back("SetCoolerLevels " + Gpu(gpu) + " " + std::to_string(levels->cooler[0].level) + " " +
                         Hex2(levels->cooler[0].policy));
    if (levels->version != kNvCoolerLevelsVersion) {
        Nv().calls.push_back("bad cooler levels version");
        return kNvError;
    }
    // The record and the cooler argument are stored before the injected failure, so a test sees
    // what was sent even when the call is made to fail.
    Nv().lastLevels = *levels;
    Nv().lastCoolerArgument = cooler;
    int32_t status = kNvOk;
    return Fails(kNvIdGpuSetCoolerLevels, status) ? status : kNvOk;
}

// Accepts only the exact record the pinned constants describe, plus a non-null third argument that
// points at 1.
bool I2cRecordOk(const NvI2cRecord* t, const uint32_t* unknown)
{
    return t->version == kNvI2cVersion && t->displayMask == 0 && t->isDdcPort == 0 && t->deviceAddress == 0x5C &&
           t->registerAddress != nullptr && t->registerAddressSize == 1 && t->data != nullptr && t->dataSize == 1 &&
           t->speed == 35 && t->speedKhz == 0 && t->portId == 1 && t->isPortIdSet == 1 && unknown != nullptr &&
           *unknown == 1;
}

// Checks run in this order: journal, record validation, injected status for the read or write
// identifier, unknown GPU, failure countdown, and finally the register access keyed by GPU and
// register address.
int32_t NvI2c(bool read, NvPhysicalGpuHandle gpu, NvI2cRecord* transfer, uint32_t* unknown)
{
    const uint32_t id = read ? kNvIdI2cRead : kNvIdI2cWrite;
    std::string line = std::string(read ? "I2C read " : "I2C write ") + Gpu(gpu);
    if (transfer->registerAddress != nullptr) {
        line += " " + Hex2(*transfer->registerAddress);
    }
    if (!read && transfer->data != nullptr) {
        line += " " + std::to_string(*transfer->data);
    }
    Nv().calls.push_back(line);
    if (!I2cRecordOk(transfer, unknown)) {
        Nv().calls.push_back("bad I2C record");
        return kNvError;
    }
    int32_t status = kNvOk;
    if (Fails(id, status)) {
        return status;
    }
    if (Nv().GpuNumber(gpu) < 0) {
        return kNvError;
    }
    if (Nv().transfersToFail > 0) {
        --Nv().transfersToFail;
        return kNvError;
    }
    auto& registers = Nv().registers[gpu];
    if (read) {
        *transfer->data = registers[*transfer->registerAddress];
    } else {
        registers[*transfer->registerAddress] = *transfer->data;
    }
    return kNvOk;
}

int32_t VANTREL_NVAPI_CALL NvI2cRead(NvPhysicalGpuHandle gpu, NvI2cRecord* transfer, uint32_t* unknown)
{
    return NvI2c(true, gpu, transfer, unknown);
}

int32_t VANTREL_NVAPI_CALL NvI2cWrite(NvPhysicalGpuHandle gpu, NvI2cRecord* transfer, uint32_t* unknown)
{
    return NvI2c(false, gpu, transfer, unknown);
}

template <class Fn>
void* Pointer(Fn fn)
{
    return reinterpret_cast<void*>(fn);
}

// Each query is journalled as "QI 0x" plus eight hex digits, which with the terminator fits the
// 16-byte buffer. Identifiers listed in missing return null even when a fake exists, and unknown
// identifiers also return null.
void* VANTREL_NVAPI_CALL NvQueryInterface(uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof(text), "QI 0x%08X", id);
    Nv().queries.push_back(text);
    if (Nv().missing.count(id) != 0) {
        return nullptr;
    }
    switch (id) {
    case kNvIdInitialize: return Pointer(&NvInit);
    case kNvIdEnumPhysicalGPUs: return Pointer(&NvEnumGpus);
    case kNvIdEnumNvidiaDisplayHandle: return Pointer(&NvEnumDisplay);
    case kNvIdGetAssociatedDisplayOutputId: return Pointer(&NvOutputId);
    case kNvIdGpuGetVbiosRevision: return Pointer(&NvVbios);
    case kNvIdGpuGetVbiosOEMRevision: return Pointer(&NvVbiosOem);
    case kNvIdGpuGetThermalSettings: return Pointer(&NvThermal);
    case kNvIdGpuGetCoolerSettings: return Pointer(&NvCoolerSettings);
    case kNvIdGpuSetCoolerLevels: return Pointer(&NvCoolerLevels);
    case kNvIdI2cRead: return Pointer(&NvI2cRead);
    case kNvIdI2cWrite: return Pointer(&NvI2cWrite);
    default: return nullptr;
    }
}

} // namespace

FakeNvApi& FakeNvApi::Instance()
{
    static FakeNvApi instance;
    return instance;
}

std::map<std::string, DriverEntry> FakeNvApi::Exports()
{
    // Only the query function is exported; every other fake is reached through its identifier.
    return {{kNvApiQueryInterfaceName, reinterpret_cast<DriverEntry>(&NvQueryInterface)}};
}

NvPhysicalGpuHandle FakeNvApi::Handle(int n)
{
    // Distinct non-null fake handles 16 apart: n 0 gives 0x6000, and n 1 gives 0x6010.
    return reinterpret_cast<NvPhysicalGpuHandle>(static_cast<uintptr_t>(0x6000 + 0x10 * n));
}

// Returns the handle's position in gpus, or -1 when it is absent; the fakes treat -1 as an unknown
// GPU.
int FakeNvApi::GpuNumber(NvPhysicalGpuHandle gpu) const
{
    for (size_t i = 0; i < gpus.size(); ++i) {
        if (gpus[i] == gpu) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
