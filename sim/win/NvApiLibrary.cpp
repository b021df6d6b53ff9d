// The simulated NVIDIA library: one export, nvapi_QueryInterface, handing out
// the functions below by their 32-bit identifiers. Its GPUs are the scenario's
// NVAPI cards in order; its displays those of them that drive one. The
// initialised flag is per process, the cards are shared.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "gpu/nvidia/NvApiDefs.h"
#include "sim/win/LibraryCall.h"

using sim::Finish;
using sim::JournalLine;
using sim::MachineSession;

namespace {

// Set once in DllMain at process attach. Every call's session resolves its files from this module,
// and every journal line is named after its stem.
HMODULE g_module = nullptr;
std::string g_library;
// Per process: it is set by a successful NvAPI_Initialize and never cleared. Until then every
// other call fails as not initialised, even though the cards themselves live in the shared state.
bool g_initialised = false;

// Opaque handle values: recognisable in a debugger, never null.
constexpr uintptr_t kGpuHandleBase = 0x4E560000;
// The handle for position p is base + step * (p + 1): position 0 gives 0x4E560100 and position 2
// gives 0x4E560300.
constexpr uintptr_t kGpuHandleStep = 0x100;
// Display handles step by one: display 0 is 0x4E5D0001, display 2 is 0x4E5D0003.
constexpr uintptr_t kDisplayHandleBase = 0x4E5D0000;

// The thermal-settings sensor index that asks for every sensor at once.
constexpr uint32_t kThermalSensorAll = 15;

// Adding one keeps position 0 off the bare base value, which FindGpu refuses to decode.
NvPhysicalGpuHandle GpuHandle(size_t position)
{
    return reinterpret_cast<NvPhysicalGpuHandle>(kGpuHandleBase + kGpuHandleStep * (position + 1));
}

// GetAssociatedDisplayOutputId undoes this by subtracting the base and one.
NvDisplayHandle DisplayHandle(size_t position)
{
    return reinterpret_cast<NvDisplayHandle>(kDisplayHandleBase + position + 1);
}

// Every entry point goes through RunLibraryCall, so each gets one session, the scenario's injected
// failure or delay, and one journal line named after the call.
template <typename Body>
int32_t Call(const char* name, Body&& body)
{
    return sim::RunLibraryCall(g_module, g_library, name, std::forward<Body>(body));
}

// Prints the low 32 bits of a handle this library did not hand out, so the journal shows exactly
// what the caller passed.
std::string HandleText(const void* handle)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)));
    return text;
}

// Adds "gpu=<position>" (or the unknown handle) and finds the card behind it.
int32_t FindGpu(MachineSession& session, JournalLine& line, NvPhysicalGpuHandle gpu, size_t* card)
{
    // A position indexes the NVAPI cards only, in scenario order; what is handed back through card
    // is that card's index among all cards.
    const std::vector<size_t> cards = session.Sim().CardsOf(sim::DriverKind::NvApi);
    const uintptr_t value = reinterpret_cast<uintptr_t>(gpu);
    size_t position = cards.size();
    // Only exact multiples of the step above the base decode. 0x4E560300 gives position 2, while
    // 0x4E560301 or the base itself stay at cards.size(), which counts as an unknown handle.
    if (value > kGpuHandleBase && (value - kGpuHandleBase) % kGpuHandleStep == 0) {
        position = (value - kGpuHandleBase) / kGpuHandleStep - 1;
    }
    if (position >= cards.size()) {
        line.Add("gpu", HandleText(gpu));
    } else {
        line.Add("gpu", static_cast<int64_t>(position));
    }
    // The gpu is journalled before the initialised check, so even this early failure shows which
    // handle came.
    if (!g_initialised) {
        return Finish(line, kNvApiNotInitialized, "not-initialised");
    }
    if (position >= cards.size()) {
        return Finish(line, kNvInvalidHandle, "bad-handle");
    }
    *card = cards[position];
    return kNvOk;
}

// Display position i is the i-th NVAPI card that drives a display, so a card without one shifts
// the later ones down. For example, NVAPI cards A, B and C, where only A and C have displays, make
// C display 1.
std::vector<size_t> DisplayCards(MachineSession& session)
{
    std::vector<size_t> displays;
    for (size_t card : session.Sim().CardsOf(sim::DriverKind::NvApi)) {
        if (session.Sim().Config(card).display) {
            displays.push_back(card);
        }
    }
    return displays;
}

// True while a restart begun by the device tool has not run its time out at this session's now.
bool Restarting(MachineSession& session, size_t card)
{
    return session.Sim().Restarting(card, session.Now());
}

int32_t VANTREL_NVAPI_CALL Initialize()
{
    // With no NVAPI cards in the scenario it fails as no-device and leaves the process
    // uninitialised, so the later calls keep failing too.
    return Call("NvAPI_Initialize", [&](MachineSession& session, JournalLine& line) {
        if (session.Sim().CardsOf(sim::DriverKind::NvApi).empty()) {
            return Finish(line, kNvDeviceNotFound, "no-device");
        }
        g_initialised = true;
        return Finish(line, kNvOk);
    });
}

int32_t VANTREL_NVAPI_CALL EnumPhysicalGPUs(NvPhysicalGpuHandle handles[kNvMaxPhysicalGpus], uint32_t* count)
{
    return Call("NvAPI_EnumPhysicalGPUs", [&](MachineSession& session, JournalLine& line) {
        if (!g_initialised) {
            return Finish(line, kNvApiNotInitialized, "not-initialised");
        }
        if (!handles || !count) {
            return Finish(line, kNvInvalidArgument, "null-pointer");
        }
        const std::vector<size_t> cards = session.Sim().CardsOf(sim::DriverKind::NvApi);
        // At most kNvMaxPhysicalGpus handles are written; cards past that limit get no handle and
        // cannot be reached.
        const size_t n = std::min<size_t>(cards.size(), kNvMaxPhysicalGpus);
        for (size_t i = 0; i < n; ++i) {
            handles[i] = GpuHandle(i);
        }
        *count = static_cast<uint32_t>(n);
        Finish(line, kNvOk);
        line.Add("count", *count);
        return kNvOk;
    });
}

int32_t VANTREL_NVAPI_CALL EnumNvidiaDisplayHandle(uint32_t index, NvDisplayHandle* display)
{
    return Call("NvAPI_EnumNvidiaDisplayHandle", [&](MachineSession& session, JournalLine& line) {
        line.Add("index", index);
        if (!g_initialised) {
            return Finish(line, kNvApiNotInitialized, "not-initialised");
        }
        if (!display) {
            return Finish(line, kNvInvalidArgument, "null-pointer");
        }
        const std::vector<size_t> displays = DisplayCards(session);
        if (displays.empty()) {
            return Finish(line, kNvDeviceNotFound, "no-device");
        }
        // Past the last display the call returns the end-of-enumeration status, so a caller can
        // count up from index 0 until it appears. With no displays at all the status is no-device
        // instead.
        if (index >= displays.size()) {
            return Finish(line, kNvEndEnumeration, "bad-index");
        }
        *display = DisplayHandle(index);
        Finish(line, kNvOk);
        line.Add("display", index);
        return kNvOk;
    });
}

int32_t VANTREL_NVAPI_CALL GetAssociatedDisplayOutputId(NvDisplayHandle display, uint32_t* outputId)
{
    return Call("NvAPI_GetAssociatedDisplayOutputId", [&](MachineSession& session, JournalLine& line) {
        const std::vector<size_t> displays = DisplayCards(session);
        const uintptr_t value = reinterpret_cast<uintptr_t>(display);
        // Inverts DisplayHandle: 0x4E5D0003 gives position 2. A value at or below the base becomes
        // displays.size(), which counts as an unknown handle.
        const size_t position = value > kDisplayHandleBase ? value - kDisplayHandleBase - 1 : displays.size();
        if (position < displays.size()) {
            line.Add("display", static_cast<int64_t>(position));
        } else {
            line.Add("display", HandleText(display));
        }
        if (!g_initialised) {
            return Finish(line, kNvApiNotInitialized, "not-initialised");
        }
        if (position >= displays.size()) {
            return Finish(line, kNvInvalidHandle, "bad-handle");
        }
        if (!outputId) {
            return Finish(line, kNvInvalidArgument, "null-pointer");
        }
        *outputId = session.Sim().Config(displays[position]).displayOutputId;
        Finish(line, kNvOk);
        // The output id is journalled in hex.
        line.AddHex("output", *outputId);
        return kNvOk;
    });
}

// Shared body of the two VBIOS revision calls; field picks which revision in the card's
// configuration is written back.
template <typename Field>
int32_t VbiosCall(const char* name, NvPhysicalGpuHandle gpu, uint32_t* revision, Field field)
{
    return Call(name, [&](MachineSession& session, JournalLine& line) {
        size_t card = 0;
        const int32_t status = FindGpu(session, line, gpu, &card);
        if (status != kNvOk) {
            return status;
        }
        if (!revision) {
            return Finish(line, kNvInvalidArgument, "null-pointer");
        }
        *revision = field(session.Sim().Config(card));
        Finish(line, kNvOk);
        line.AddHex("revision", *revision);
        return kNvOk;
    });
}

int32_t VANTREL_NVAPI_CALL GetVbiosRevision(NvPhysicalGpuHandle gpu, uint32_t* revision)
{
    return VbiosCall("NvAPI_GPU_GetVbiosRevision", gpu, revision,
                     [](const sim::CardScenario& c) { return c.vbiosRevision; });
}

int32_t VANTREL_NVAPI_CALL GetVbiosOEMRevision(NvPhysicalGpuHandle gpu, uint32_t* revision)
{
    return VbiosCall("NvAPI_GPU_GetVbiosOEMRevision", gpu, revision,
                     [](const sim::CardScenario& c) { return c.vbiosOemRevision; });
}

// The record's version word, then whether it is the one expected.
bool CheckVersion(JournalLine& line, const uint32_t* record, uint32_t expected)
{
    // Journalled as eight hex digits before the comparison, so a rejected record still shows the
    // version it carried.
    line.AddHex("version", *record, 8);
    return *record == expected;
}

int32_t VANTREL_NVAPI_CALL GetThermalSettings(NvPhysicalGpuHandle gpu, uint32_t sensorIndex,
                                              NvThermalSettingsRecord* settings)
{
    return Call("NvAPI_GPU_GetThermalSettings", [&](MachineSession& session, JournalLine& line) {
        size_t card = 0;
        const int32_t status = FindGpu(session, line, gpu, &card);
        if (status != kNvOk) {
            return status;
        }
        line.Add("sensor", sensorIndex);
        if (!settings) {
            return Finish(line, kNvInvalidArgument, "null-pointer");
        }
        if (!CheckVersion(line, &settings->version, kNvThermalSettingsVersion)) {
            return Finish(line, kNvIncompatibleStructVersion, "bad-version");
        }
        // The program reads sensor 0; 15 (all sensors) is kept because the real
        // driver takes it too, and the journal shows which one came.
        if (sensorIndex != 0 && sensorIndex != kThermalSensorAll) {
            return Finish(line, kNvInvalidArgument, "bad-index");
        }
        // A card that is still restarting answers with the general error, but only after every
        // argument check has passed, so bad arguments are reported first.
        if (Restarting(session, card)) {
            return Finish(line, kNvError, "restarting");
        }
        // One sensor is reported whether sensor 0 or all sensors were asked for.
        settings->count = 1;
        NvThermalSensor& sensor = settings->sensor[0];
        sensor.controller = 1;       // the GPU's own sensor
        sensor.defaultMinTemp = 0;
        sensor.defaultMaxTemp = 127;
        // The temperature comes from the simulation model as advanced to this session's now.
        sensor.currentTemp = static_cast<int32_t>(session.Sim().GpuTemperature(card));
        sensor.target = 1;           // the GPU
        Finish(line, kNvOk);
        line.Add("count", settings->count).Add("temperature", sensor.currentTemp);
        return kNvOk;
    });
}

int32_t VANTREL_NVAPI_CALL GetCoolerSettings(NvPhysicalGpuHandle gpu, uint32_t coolerIndex,
                                             NvCoolerSettingsRecord* settings)
{
    return Call("NvAPI_GPU_GetCoolerSettings", [&](MachineSession& session, JournalLine& line) {
        size_t card = 0;
        const int32_t status = FindGpu(session, line, gpu, &card);
        if (status != kNvOk) {
            return status;
        }
        line.Add("cooler", coolerIndex);
        if (!settings) {
            return Finish(line, kNvInvalidArgument, "null-pointer");
        }
        if (!CheckVersion(line, &settings->version, kNvCoolerSettingsVersion)) {
            return Finish(line, kNvIncompatibleStructVersion, "bad-version");
        }
        // The settings are read for cooler 0 and the levels set for cooler 7: each
        // call takes only its own, so swapping them cannot pass unnoticed.
        if (coolerIndex != 0) {
            return Finish(line, kNvInvalidArgument, "bad-index");
        }
        if (Restarting(session, card)) {
            return Finish(line, kNvError, "restarting");
        }
        settings->count = 1;
        NvCoolerEntry& c = settings->cooler[0];
        c.type = 1;  // fan
        c.controller = 2;
        c.defaultMinLevel = 30;
        c.defaultMaxLevel = 100;
        c.currentMinLevel = 0;
        c.currentMaxLevel = 100;
        // Level and policy come from the simulated fan: manual policy when Fan1Manual reports it,
        // continuous software control otherwise.
        c.currentLevel = session.Sim().Fan1Percent(card);
        c.currentPolicy = static_cast<int32_t>(session.Sim().Fan1Manual(card) ? kNvCoolerPolicyManual
                                                                                : kNvCoolerPolicyContinuousSw);
        c.defaultPolicy = static_cast<int32_t>(kNvCoolerPolicyContinuousSw);
        c.target = 1;
        c.controlType = 1;
        c.active = 1;
        Finish(line, kNvOk);
        line.Add("level", c.currentLevel).Add("policy", c.currentPolicy);
        return kNvOk;
    });
}

int32_t VANTREL_NVAPI_CALL SetCoolerLevels(NvPhysicalGpuHandle gpu, uint32_t coolerIndex, NvCoolerLevelsRecord* levels)
{
    return Call("NvAPI_GPU_SetCoolerLevels", [&](MachineSession& session, JournalLine& line) {
        size_t card = 0;
        const int32_t status = FindGpu(session, line, gpu, &card);
        if (status != kNvOk) {
            return status;
        }
        line.Add("cooler", coolerIndex);
        if (!levels) {
            return Finish(line, kNvInvalidArgument, "null-pointer");
        }
        if (!CheckVersion(line, &levels->version, kNvCoolerLevelsVersion)) {
            return Finish(line, kNvIncompatibleStructVersion, "bad-version");
        }
        // Only the first entry of the record is read. Its level and policy are journalled before
        // the cooler index is checked, so rejected calls still show them.
        const NvCoolerLevel first = levels->cooler[0];
        line.Add("level", first.level).Add("policy", first.policy);
        // The cooler index must be this dedicated argument value, unlike the 0 that
        // GetCoolerSettings takes.
        if (coolerIndex != kNvCoolerLevelsCoolerArgument) {
            return Finish(line, kNvInvalidArgument, "bad-index");
        }
        // Handing the fan back carries level 0; a level with it is a mixed-up record.
        const bool manual = first.policy == kNvCoolerPolicyManual && first.level <= 100;
        const bool automatic = first.policy == kNvCoolerPolicyAuto && first.level == 0;
        if (!manual && !automatic) {
            return Finish(line, kNvInvalidArgument, "bad-argument");
        }
        if (Restarting(session, card)) {
            return Finish(line, kNvError, "restarting");
        }
        if (manual) {
            session.Sim().SetFan1Percent(card, static_cast<int>(first.level));
        } else {
            session.Sim().SetFan1Default(card);
        }
        return Finish(line, kNvOk);
    });
}

// Shared body of I2CRead and I2CWrite. It journals every field of the record, then accepts only
// the exact shape of the fan controller's transfer before touching the simulated bus.
int32_t Transfer(const char* name, bool write, NvPhysicalGpuHandle gpu, NvI2cRecord* transfer, uint32_t* flag)
{
    return Call(name, [&](MachineSession& session, JournalLine& line) {
        size_t card = 0;
        const int32_t status = FindGpu(session, line, gpu, &card);
        if (status != kNvOk) {
            return status;
        }
        if (!transfer) {
            return Finish(line, kNvInvalidArgument, "null-pointer");
        }
        if (!CheckVersion(line, &transfer->version, kNvI2cVersion)) {
            return Finish(line, kNvIncompatibleStructVersion, "bad-version");
        }
        // Everything the caller set is journalled before validation, so a rejected transfer can be
        // compared field by field with the expected one.
        const NvI2cRecord& t = *transfer;
        line.Add("mask", t.displayMask)
            .Add("ddc", t.isDdcPort)
            .AddHex("address", t.deviceAddress)
            .Add("port", t.portId)
            .Add("portset", t.isPortIdSet)
            .Add("regsize", t.registerAddressSize);
        // The register is journalled only when exactly one register byte is given.
        if (t.registerAddress && t.registerAddressSize == 1) {
            line.AddHex("register", t.registerAddress[0]);
        }
        line.Add("datasize", t.dataSize).Add("speed", t.speed).Add("khz", t.speedKhz);
        if (flag) {
            line.Add("flag", *flag);
        }
        // The fan controller's transfer: no display (mask 0), the speed word 35 with
        // no speed in kHz, one register byte, one data byte, the third argument 1.
        if (!flag || *flag != 1 || t.displayMask != 0 || t.speed != kNvI2cSpeed || t.speedKhz != 0 ||
            !t.registerAddress || t.registerAddressSize != 1 || !t.data || t.dataSize != 1) {
            return Finish(line, kNvInvalidArgument, "bad-argument");
        }
        // The byte being written is journalled only after the shape check, which has already made
        // sure data is not null.
        if (write) {
            line.AddHex("data", t.data[0]);
        }
        if (Restarting(session, card)) {
            return Finish(line, kNvError, "restarting");
        }
        // The fan controller hangs off port 1, not the display's DDC lines.
        const bool onControllerBus = t.isDdcPort == 0 && t.isPortIdSet != 0 && t.portId == kNvI2cPortId;
        // A transfer aimed anywhere else, such as the DDC lines or an unset or different port,
        // reaches the simulated bus with address 0 in place of the caller's address.
        const uint8_t address = onControllerBus ? t.deviceAddress : 0;
        const uint8_t reg = t.registerAddress[0];
        uint8_t byte = 0;
        const sim::I2cOutcome outcome = write ? session.Sim().I2cWrite(card, address, reg, t.data[0])
                                              : session.Sim().I2cRead(card, address, reg, &byte);
        // Both bus outcomes map to the general error and differ only in the journalled reason.
        if (outcome == sim::I2cOutcome::NoDevice) {
            return Finish(line, kNvError, "no-device");
        }
        if (outcome == sim::I2cOutcome::BusError) {
            return Finish(line, kNvError, "bus-error");
        }
        // A read hands the byte back through the caller's buffer. t is a const reference, but only
        // the pointer member is const, not the bytes it points to.
        if (!write) {
            t.data[0] = byte;
            Finish(line, kNvOk);
            line.AddHex("data", byte);
            return kNvOk;
        }
        return Finish(line, kNvOk);
    });
}

// With write false, no data byte is journalled before the transfer, only the byte that was read.
int32_t VANTREL_NVAPI_CALL I2cRead(NvPhysicalGpuHandle gpu, NvI2cRecord* transfer, uint32_t* flag)
{
    return Transfer("NvAPI_I2CRead", false, gpu, transfer, flag);
}

int32_t VANTREL_NVAPI_CALL I2cWrite(NvPhysicalGpuHandle gpu, NvI2cRecord* transfer, uint32_t* flag)
{
    return Transfer("NvAPI_I2CWrite", true, gpu, transfer, flag);
}

// Each entry point must have exactly the function-pointer type that NvApiDefs.h declares for it,
// so a mismatch in parameters or calling convention fails the build.
static_assert(std::is_same_v<decltype(&Initialize), NvInitializeFn>);
static_assert(std::is_same_v<decltype(&EnumPhysicalGPUs), NvEnumPhysicalGPUsFn>);
static_assert(std::is_same_v<decltype(&EnumNvidiaDisplayHandle), NvEnumNvidiaDisplayHandleFn>);
static_assert(std::is_same_v<decltype(&GetAssociatedDisplayOutputId), NvGetAssociatedDisplayOutputIdFn>);
static_assert(std::is_same_v<decltype(&GetVbiosRevision), NvGpuGetVbiosRevisionFn>);
static_assert(std::is_same_v<decltype(&GetVbiosOEMRevision), NvGpuGetVbiosOEMRevisionFn>);
static_assert(std::is_same_v<decltype(&GetThermalSettings), NvGpuGetThermalSettingsFn>);
static_assert(std::is_same_v<decltype(&GetCoolerSettings), NvGpuGetCoolerSettingsFn>);
static_assert(std::is_same_v<decltype(&SetCoolerLevels), NvGpuSetCoolerLevelsFn>);
static_assert(std::is_same_v<decltype(&I2cRead), NvI2cReadFn>);
static_assert(std::is_same_v<decltype(&I2cWrite), NvI2cWriteFn>);

// One row per identifier. The name is what the journal shows, and the scenario's missing list is
// checked against it.
struct Interface {
    uint32_t id;
    const char* name;
    void* entry;
};

const Interface kInterfaces[] = {
    {kNvIdInitialize, "NvAPI_Initialize", reinterpret_cast<void*>(&Initialize)},
    {kNvIdEnumPhysicalGPUs, "NvAPI_EnumPhysicalGPUs", reinterpret_cast<void*>(&EnumPhysicalGPUs)},
    {kNvIdEnumNvidiaDisplayHandle, "NvAPI_EnumNvidiaDisplayHandle", reinterpret_cast<void*>(&EnumNvidiaDisplayHandle)},
    {kNvIdGetAssociatedDisplayOutputId, "NvAPI_GetAssociatedDisplayOutputId",
     reinterpret_cast<void*>(&GetAssociatedDisplayOutputId)},
    {kNvIdGpuGetVbiosRevision, "NvAPI_GPU_GetVbiosRevision", reinterpret_cast<void*>(&GetVbiosRevision)},
    {kNvIdGpuGetVbiosOEMRevision, "NvAPI_GPU_GetVbiosOEMRevision", reinterpret_cast<void*>(&GetVbiosOEMRevision)},
    {kNvIdGpuGetThermalSettings, "NvAPI_GPU_GetThermalSettings", reinterpret_cast<void*>(&GetThermalSettings)},
    {kNvIdGpuGetCoolerSettings, "NvAPI_GPU_GetCoolerSettings", reinterpret_cast<void*>(&GetCoolerSettings)},
    {kNvIdGpuSetCoolerLevels, "NvAPI_GPU_SetCoolerLevels", reinterpret_cast<void*>(&SetCoolerLevels)},
    {kNvIdI2cRead, "NvAPI_I2CRead", reinterpret_cast<void*>(&I2cRead)},
    {kNvIdI2cWrite, "NvAPI_I2CWrite", reinterpret_cast<void*>(&I2cWrite)},
};

}  // namespace

// Looks the identifier up in kInterfaces and returns its function, or null for an unknown
// identifier or one the scenario lists as missing. Unlike the functions it hands out, it journals
// without checking the lock and ignores the initialised flag.
extern "C" __declspec(dllexport) void* VANTREL_NVAPI_CALL nvapi_QueryInterface(uint32_t interfaceId)
{
    MachineSession session(sim::ResolveSimPaths(g_module));
    JournalLine line(g_library, "nvapi_QueryInterface");
    line.AddHex("id", interfaceId, 8);
    void* entry = nullptr;
    const Interface* found = nullptr;
    // The scan does not stop at a match, so the last row with that identifier would be the one
    // used.
    for (const Interface& i : kInterfaces) {
        if (i.id == interfaceId) {
            found = &i;
        }
    }
    if (!found) {
        line.Add("result", "unknown");
    } else {
        line.Add("name", found->name);
        const sim::FaultScenario& faults = session.GetScenario().faults;
        // line.Get("id") is the id text as added above, eight hex digits, so the scenario may list
        // an interface either by name or by its id as the journal shows it.
        if (faults.Missing(found->name) || faults.Missing(line.Get("id"))) {
            line.Add("result", "missing");
        } else {
            entry = found->entry;
            line.Add("result", "found");
        }
    }
    session.Journal(line);
    return entry;
}

static_assert(std::is_same_v<decltype(&nvapi_QueryInterface), NvQueryInterfaceFn>);

// The module and its stem are recorded before AttachLibrary runs, because its session and journal
// line need them. Thread attach and detach notifications are turned off, since only process attach
// does anything here.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        g_library = sim::ModuleStem(instance);
        DisableThreadLibraryCalls(instance);
        // A FALSE return, when the scenario lists this file as unloadable, makes the load fail.
        // With true, an export the scenario lists as missing is taken out of the table;
        // nvapi_QueryInterface is the only export here.
        return sim::AttachLibrary(instance, true) ? TRUE : FALSE;
    }
    return TRUE;
}
