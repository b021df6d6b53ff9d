// The simulated AMD display library (built as atiadlxx.dll and atiadlxy.dll).
// Its adapters are the logical adapters of the scenario's ADL cards (adl_entries
// per card, all with the card's bus number, only the first active), indexed in
// that order. The library context is per process, the cards are shared.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "gpu/amd/AdlDefs.h"
#include "sim/win/LibraryCall.h"
#include "sim/win/UlpsRegistry.h"

using sim::Finish;
using sim::JournalLine;
using sim::MachineSession;

namespace {

// Set once in DllMain at process attach and passed on every call to RunLibraryCall, together with
// the library's file stem.
HMODULE g_module = nullptr;
std::string g_library;

// Exists between a successful Create and Destroy. allocate is the caller's memory callback, used
// to hand back the crossfire list so that memory belongs to the caller.
struct LibraryContext {
    bool created = false;
    AdlMainMemoryAllocFn allocate = nullptr;
};
LibraryContext g_context;

// Runs an export's body through RunLibraryCall under this module and library name; each body gets
// the machine session and the call's journal line and returns an ADL status.
template <typename Body>
int32_t Call(const char* name, Body&& body)
{
    return sim::RunLibraryCall(g_module, g_library, name, std::forward<Body>(body));
}

// The library's logical adapters: each card's entries in a row.
struct LogicalAdapter {
    // Index of the card in the simulation, as used by Config and State.
    size_t card;
    // Position among the card's adlEntries, 0 for the first; reported as the function number and
    // used for the active flag.
    int entry;
};

// Rebuilt on every call from the current scenario, so indexes follow it. For example, a card with
// adlEntries 2 followed by one with 1 gives indexes 0 and 1 for the first card and 2 for the
// second. A card with adlEntries of 0 or less contributes no adapters.
std::vector<LogicalAdapter> LogicalAdapters(MachineSession& session)
{
    std::vector<LogicalAdapter> adapters;
    for (size_t card : session.Sim().CardsOf(sim::DriverKind::Adl)) {
        for (int entry = 0; entry < session.Sim().Config(card).adlEntries; ++entry) {
            adapters.push_back(LogicalAdapter{card, entry});
        }
    }
    return adapters;
}

// The card behind an adapter index, or the failure status for the line.
int32_t FindAdapter(MachineSession& session, JournalLine& line, int32_t adapter, size_t* card, int* entry = nullptr)
{
    // The context check comes before the index check, so without Create every call fails with
    // not-init even for a valid index.
    if (!g_context.created) {
        return Finish(line, kAdlErrNotInit, "no-context");
    }
    const std::vector<LogicalAdapter> adapters = LogicalAdapters(session);
    // Negative indexes are refused before the cast to size_t, which would otherwise turn them into
    // huge values.
    if (adapter < 0 || static_cast<size_t>(adapter) >= adapters.size()) {
        return Finish(line, kAdlErrInvalidAdapterIndex, "bad-index");
    }
    *card = adapters[static_cast<size_t>(adapter)].card;
    // entry is optional; callers that do not need it leave it as nullptr.
    if (entry) {
        *entry = adapters[static_cast<size_t>(adapter)].entry;
    }
    return kAdlOk;
}

// Overdrive5 calls: a known adapter, thermal controller 0, a device that is not
// in the middle of a restart.
int32_t FindOverdriveTarget(MachineSession& session, JournalLine& line, int32_t adapter, int32_t controller,
                            size_t* card)
{
    // Adapter and controller go into the journal before any check, so refused calls still show
    // what was asked. The restart check is left to each caller, after its record checks.
    line.Add("adapter", adapter).Add("controller", controller);
    const int32_t status = FindAdapter(session, line, adapter, card);
    if (status != kAdlOk) {
        return status;
    }
    // Only thermal controller 0 is accepted.
    if (controller != 0) {
        return Finish(line, kAdlErrInvalidControllerIndex, "bad-index");
    }
    return kAdlOk;
}

// Checks the restart against the session's current time, the same clock the simulation was
// advanced to.
bool Restarting(MachineSession& session, size_t card)
{
    return session.Sim().Restarting(card, session.Now());
}

// The fan-speed value record as the program fills it: size 0 (not the record's
// 16 bytes) and the speed in percent. Either value wrong means the program's
// record no longer matches what the driver expects.
int32_t CheckFanSpeedValue(JournalLine& line, const AdlFanSpeedValueRecord& value)
{
    // Size is checked before type, so a record that is wrong in both reports the size status.
    if (value.iSize != 0) {
        return Finish(line, kAdlErrInvalidParamSize, "bad-size");
    }
    if (value.iSpeedType != kAdlFanSpeedTypePercent) {
        return Finish(line, kAdlErrInvalidParam, "bad-argument");
    }
    return kAdlOk;
}

// The display library reports PCI vendor 0x1002 as the number 1002.
int32_t ReportedVendorId(uint16_t vendor)
{
    // The vendor is printed as four hex digits. If they are all decimal digits, that text is read
    // back as a decimal number, so 0x1002 becomes 1002. Any hex letter, as in 0x10AB, returns the
    // raw number (4267) unchanged. Eight bytes hold the four digits and the terminator.
    char text[8];
    wsprintfA(text, "%04X", vendor);
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') {
            return vendor;
        }
    }
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

void CopyText(char* field, size_t size, const std::string& text)
{
    // Zero-filling the whole field first guarantees termination and leaves no stale bytes; text
    // longer than size - 1 is cut off. size must be at least 1.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

extern "C" {

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Main_Control_Create(AdlMainMemoryAllocFn callback,
                                                                       int32_t connectedAdaptersOnly)
{
    return Call(kAdlMainControlCreate, [&](MachineSession& session, JournalLine& line) {
        line.Add("callback", callback ? "set" : "null").Add("connected", connectedAdaptersOnly);
        // A null callback is refused before the connected flag is looked at, and no context is
        // created on either refusal.
        if (!callback) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        // The program asks for connected adapters only; anything else would list
        // adapters it never meant to see.
        if (connectedAdaptersOnly != 1) {
            return Finish(line, kAdlErrInvalidParam, "bad-argument");
        }
        // A second Create while a context exists just replaces the callback without an error.
        g_context.created = true;
        g_context.allocate = callback;
        // The driver's registry keys exist once it runs; the low-power switch is
        // read as it stands.
        for (size_t card : session.Sim().CardsOf(sim::DriverKind::Adl)) {
            // Only cards with a configured ULPS of 0 or more are touched. InstallUlpsKey gets the
            // card index, name and configured value, and the simulation's ULPS becomes whatever it
            // returns. Cards with a negative setting keep their current value.
            const sim::CardScenario& cfg = session.Sim().Config(card);
            if (cfg.ulps >= 0) {
                session.Sim().SetUlps(card, sim::InstallUlpsKey(card, cfg.name, cfg.ulps));
            }
        }
        return Finish(line, kAdlOk);
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Main_Control_Destroy()
{
    return Call(kAdlMainControlDestroy, [&](MachineSession&, JournalLine& line) {
        if (!g_context.created) {
            return Finish(line, kAdlErrNotInit, "no-context");
        }
        // Resetting to defaults also drops the allocation callback; every later call fails with
        // not-init until Create runs again.
        g_context = LibraryContext{};
        return Finish(line, kAdlOk);
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Adapter_NumberOfAdapters_Get(int32_t* count)
{
    return Call(kAdlAdapterNumberOfAdaptersGet, [&](MachineSession& session, JournalLine& line) {
        if (!g_context.created) {
            return Finish(line, kAdlErrNotInit, "no-context");
        }
        if (!count) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        *count = static_cast<int32_t>(LogicalAdapters(session).size());
        Finish(line, kAdlOk);
        // The count is added to the journal line only after Finish records success; the getters
        // below follow the same order for their results.
        line.Add("count", *count);
        return kAdlOk;
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Adapter_AdapterInfo_Get(AdlAdapterInfoRecord* buffer,
                                                                           int32_t byteLength)
{
    return Call(kAdlAdapterAdapterInfoGet, [&](MachineSession& session, JournalLine& line) {
        line.Add("length", byteLength);
        if (!g_context.created) {
            return Finish(line, kAdlErrNotInit, "no-context");
        }
        if (!buffer) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        // Exactly one record per adapter: a longer buffer means the caller's record
        // size or count is not the library's.
        const std::vector<LogicalAdapter> adapters = LogicalAdapters(session);
        // The length must match exactly. With 3 adapters, byteLength must be 3 *
        // sizeof(AdlAdapterInfoRecord); a buffer sized for 4 is refused rather than partly filled.
        // Negative lengths are refused before the cast.
        if (byteLength < 0 || static_cast<size_t>(byteLength) != adapters.size() * sizeof(AdlAdapterInfoRecord)) {
            return Finish(line, kAdlErrInvalidParamSize, "bad-size");
        }
        for (size_t i = 0; i < adapters.size(); ++i) {
            const sim::CardScenario& cfg = session.Sim().Config(adapters[i].card);
            AdlAdapterInfoRecord& r = buffer[i];
            // Each record is zeroed first, so every field not set below reads as 0.
            std::memset(&r, 0, sizeof r);
            r.iSize = sizeof r;
            r.iAdapterIndex = static_cast<int32_t>(i);
            // The unique ID and the PNP string both carry the card's hardware ID, so all entries
            // of one card share them.
            CopyText(r.strUDID, sizeof r.strUDID, cfg.HardwareId());
            r.iBusNumber = cfg.busNumber;
            // All entries of a card share its bus number and differ only in the function number,
            // which is the entry index.
            r.iFunctionNumber = adapters[i].entry;
            r.iVendorID = ReportedVendorId(cfg.vendor);
            CopyText(r.strAdapterName, sizeof r.strAdapterName, cfg.name);
            // Display names number adapters from 1: adapter 0 gets \\.\DISPLAY1.
            CopyText(r.strDisplayName, sizeof r.strDisplayName, "\\\\.\\DISPLAY" + std::to_string(i + 1));
            r.iPresent = 1;
            r.iExist = 1;
            CopyText(r.strPNPString, sizeof r.strPNPString, cfg.HardwareId());
            // The OS display index equals the adapter index.
            r.iOSDisplayIndex = static_cast<int32_t>(i);
        }
        Finish(line, kAdlOk);
        line.Add("records", static_cast<int32_t>(adapters.size()));
        return kAdlOk;
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Adapter_Active_Get(int32_t adapterIndex, int32_t* active)
{
    return Call(kAdlAdapterActiveGet, [&](MachineSession& session, JournalLine& line) {
        line.Add("adapter", adapterIndex);
        size_t card = 0;
        int entry = 0;
        const int32_t status = FindAdapter(session, line, adapterIndex, &card, &entry);
        if (status != kAdlOk) {
            return status;
        }
        if (!active) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        *active = session.Sim().Config(card).active && entry == 0 ? 1 : 0;
        Finish(line, kAdlOk);
        line.Add("active", *active);
        return kAdlOk;
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Adapter_VideoBiosInfo_Get(int32_t adapterIndex,
                                                                             AdlBiosInfoRecord* info)
{
    return Call(kAdlAdapterVideoBiosInfoGet, [&](MachineSession& session, JournalLine& line) {
        line.Add("adapter", adapterIndex);
        size_t card = 0;
        const int32_t status = FindAdapter(session, line, adapterIndex, &card);
        if (status != kAdlOk) {
            return status;
        }
        if (!info) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        // The part number comes from the scenario; the version and date are fixed texts, the same
        // for every card.
        const std::string& part = session.Sim().Config(card).vbiosPartNumber;
        CopyText(info->strPartNumber, sizeof info->strPartNumber, part);
        CopyText(info->strVersion, sizeof info->strVersion, "015.050.002.001");
        CopyText(info->strDate, sizeof info->strDate, "2016/06/02 21:40");
        Finish(line, kAdlOk);
        line.Add("part", part);
        return kAdlOk;
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Adapter_Crossfire_Caps(int32_t adapterIndex, int32_t* preferred,
                                                                          int32_t* combinationCount,
                                                                          AdlCrossfireComb** combinations)
{
    return Call(kAdlAdapterCrossfireCaps, [&](MachineSession& session, JournalLine& line) {
        line.Add("adapter", adapterIndex);
        size_t card = 0;
        const int32_t status = FindAdapter(session, line, adapterIndex, &card);
        if (status != kAdlOk) {
            return status;
        }
        // All three outputs are checked before any of them is written.
        if (!preferred || !combinationCount || !combinations) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        *preferred = 0;
        *combinationCount = 0;
        *combinations = nullptr;
        if (session.Sim().Config(card).crossfireSupported) {
            // One pair: this adapter and the next ADL adapter (or itself alone).
            auto* list = static_cast<AdlCrossfireComb*>(g_context.allocate(sizeof(AdlCrossfireComb)));
            if (!list) {
                return Finish(line, kAdlError, "no-memory");
            }
            const int32_t count = static_cast<int32_t>(LogicalAdapters(session).size());
            list->iNumLinkAdapter = 1;
            // Example: with 3 adapters, adapter 0 links to 1, while adapter 2, the last, links to
            // itself. The next index is taken whichever card it belongs to.
            list->iAdaptLink[0] = adapterIndex + 1 < count ? adapterIndex + 1 : adapterIndex;
            list->iAdaptLink[1] = 0;
            list->iAdaptLink[2] = 0;
            *combinations = list;
            *combinationCount = 1;
        }
        Finish(line, kAdlOk);
        line.Add("preferred", *preferred).Add("count", *combinationCount);
        return kAdlOk;
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Adapter_Crossfire_Get(int32_t adapterIndex,
                                                                         AdlCrossfireComb* combination,
                                                                         AdlCrossfireInfoRecord* info)
{
    return Call(kAdlAdapterCrossfireGet, [&](MachineSession& session, JournalLine& line) {
        // The combination pointer is only logged and checked for null; its contents are never
        // read.
        line.Add("adapter", adapterIndex).Add("combination", combination ? "set" : "null");
        size_t card = 0;
        const int32_t status = FindAdapter(session, line, adapterIndex, &card);
        if (status != kAdlOk) {
            return status;
        }
        if (!info || !combination) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        const sim::CardScenario& cfg = session.Sim().Config(card);
        info->iErrorCode = 0;
        info->iSupported = cfg.crossfireSupported ? 1 : 0;
        // State is 1 only when the scenario both supports and enables crossfire.
        info->iState = cfg.crossfireSupported && cfg.crossfireEnabled ? 1 : 0;
        Finish(line, kAdlOk);
        line.Add("error", info->iErrorCode)
            .Add("state", info->iState)
            .Add("supported", info->iSupported);
        return kAdlOk;
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Overdrive5_Temperature_Get(int32_t adapterIndex,
                                                                              int32_t thermalController,
                                                                              AdlTemperatureRecord* temperature)
{
    return Call(kAdlOverdrive5TemperatureGet, [&](MachineSession& session, JournalLine& line) {
        size_t card = 0;
        const int32_t status = FindOverdriveTarget(session, line, adapterIndex, thermalController, &card);
        if (status != kAdlOk) {
            return status;
        }
        if (!temperature) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        line.Add("size", temperature->iSize);
        // Unlike the fan-speed value record, which must carry size 0, this record must carry its
        // true size.
        if (temperature->iSize != static_cast<int32_t>(sizeof(AdlTemperatureRecord))) {
            return Finish(line, kAdlErrInvalidParamSize, "bad-size");
        }
        // The restart check comes after the argument checks, so a malformed request reports its
        // own error even while the card restarts.
        if (Restarting(session, card)) {
            return Finish(line, kAdlError, "restarting");
        }
        // Reported in thousandths of a degree: 67.45 C becomes 67450.
        temperature->iTemperature = static_cast<int32_t>(std::lround(session.Sim().GpuTemperature(card) * 1000.0));
        Finish(line, kAdlOk);
        line.Add("temperature", temperature->iTemperature);
        return kAdlOk;
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Overdrive5_FanSpeedInfo_Get(int32_t adapterIndex,
                                                                               int32_t thermalController,
                                                                               AdlFanSpeedInfoRecord* info)
{
    return Call(kAdlOverdrive5FanSpeedInfoGet, [&](MachineSession& session, JournalLine& line) {
        size_t card = 0;
        const int32_t status = FindOverdriveTarget(session, line, adapterIndex, thermalController, &card);
        if (status != kAdlOk) {
            return status;
        }
        if (!info) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        line.Add("size", info->iSize);
        // The info record must carry the fixed size kAdlFanSpeedInfoSize; any other value is
        // refused before restart is checked.
        if (info->iSize != kAdlFanSpeedInfoSize) {
            return Finish(line, kAdlErrInvalidParamSize, "bad-size");
        }
        if (Restarting(session, card)) {
            return Finish(line, kAdlError, "restarting");
        }
        const sim::CardScenario& cfg = session.Sim().Config(card);
        info->iFlags = 0x7;  // percent read and write, rpm read
        info->iMinPercent = 0;
        info->iMaxPercent = 100;
        // The scenario's fan-1 RPM limits are truncated toward zero, not rounded.
        info->iMinRPM = static_cast<int32_t>(cfg.fan1.minRpm);
        info->iMaxRPM = static_cast<int32_t>(cfg.fan1.maxRpm);
        return Finish(line, kAdlOk);
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Overdrive5_FanSpeed_Get(int32_t adapterIndex,
                                                                           int32_t thermalController,
                                                                           AdlFanSpeedValueRecord* value)
{
    return Call(kAdlOverdrive5FanSpeedGet, [&](MachineSession& session, JournalLine& line) {
        size_t card = 0;
        const int32_t status = FindOverdriveTarget(session, line, adapterIndex, thermalController, &card);
        if (status != kAdlOk) {
            return status;
        }
        if (!value) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        line.Add("size", value->iSize).Add("type", value->iSpeedType);
        // The read call needs the same size-0, percent-type record as the set call.
        const int32_t refused = CheckFanSpeedValue(line, *value);
        if (refused != kAdlOk) {
            return refused;
        }
        if (Restarting(session, card)) {
            return Finish(line, kAdlError, "restarting");
        }
        // Fan1Percent gives the driver's curve value, or the level a program fixed.
        value->iFanSpeed = session.Sim().Fan1Percent(card);
        Finish(line, kAdlOk);
        line.Add("speed", value->iFanSpeed);
        return kAdlOk;
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Overdrive5_FanSpeed_Set(int32_t adapterIndex,
                                                                           int32_t thermalController,
                                                                           AdlFanSpeedValueRecord* value)
{
    return Call(kAdlOverdrive5FanSpeedSet, [&](MachineSession& session, JournalLine& line) {
        size_t card = 0;
        const int32_t status = FindOverdriveTarget(session, line, adapterIndex, thermalController, &card);
        if (status != kAdlOk) {
            return status;
        }
        if (!value) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        line.Add("size", value->iSize)
            .Add("type", value->iSpeedType)
            .Add("speed", value->iFanSpeed)
            .Add("flags", value->iFlags);
        const int32_t refused = CheckFanSpeedValue(line, *value);
        if (refused != kAdlOk) {
            return refused;
        }
        // A set speed is a user-defined one; the program never sends another kind.
        if (value->iFlags != kAdlFanSpeedFlagUserDefined || value->iFanSpeed < 0 || value->iFanSpeed > 100) {
            return Finish(line, kAdlErrInvalidParam, "bad-argument");
        }
        if (Restarting(session, card)) {
            return Finish(line, kAdlError, "restarting");
        }
        // Stores the fixed level so later reads report it and Fan1Manual becomes true.
        session.Sim().SetFan1Percent(card, value->iFanSpeed);
        return Finish(line, kAdlOk);
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Overdrive5_FanSpeedToDefault_Set(int32_t adapterIndex,
                                                                                    int32_t thermalController)
{
    return Call(kAdlOverdrive5FanSpeedToDefaultSet, [&](MachineSession& session, JournalLine& line) {
        size_t card = 0;
        const int32_t status = FindOverdriveTarget(session, line, adapterIndex, thermalController, &card);
        if (status != kAdlOk) {
            return status;
        }
        // No record is passed, so only the target and restart checks apply before SetFan1Default.
        if (Restarting(session, card)) {
            return Finish(line, kAdlError, "restarting");
        }
        session.Sim().SetFan1Default(card);
        return Finish(line, kAdlOk);
    });
}

__declspec(dllexport) int32_t VANTREL_ADL_CALL ADL_Display_WriteAndReadI2C(int32_t adapterIndex,
                                                                           AdlI2cRecord* transfer)
{
    return Call(kAdlDisplayWriteAndReadI2c, [&](MachineSession& session, JournalLine& line) {
        line.Add("adapter", adapterIndex);
        size_t card = 0;
        const int32_t status = FindAdapter(session, line, adapterIndex, &card);
        if (status != kAdlOk) {
            return status;
        }
        if (!transfer) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        const AdlI2cRecord& t = *transfer;
        const bool read = t.iAction == kAdlI2cActionRead;
        const bool write = t.iAction == kAdlI2cActionWrite;
        // Everything is logged before validation; an action that is neither read nor write is
        // logged as its number.
        line.Add("size", t.iSize)
            .Add("line", t.iLine)
            .AddHex("address", static_cast<uint32_t>(t.iAddress))
            .AddHex("offset", static_cast<uint32_t>(t.iOffset))
            .Add("action", read ? std::string("read") : write ? std::string("write") : std::to_string(t.iAction))
            .Add("speed", t.iSpeed)
            .Add("datasize", t.iDataSize);
        if (t.iSize != kAdlI2cRecordSize) {
            return Finish(line, kAdlErrInvalidParamSize, "bad-size");
        }
        // Only single-byte transfers at the one accepted speed are allowed, with a register offset
        // from 0 to 255.
        if ((!read && !write) || t.iSpeed != kAdlI2cSpeed || t.iDataSize != 1 || t.iOffset < 0 || t.iOffset > 0xFF) {
            return Finish(line, kAdlErrInvalidParam, "bad-argument");
        }
        if (!t.pcData) {
            return Finish(line, kAdlErrNullPointer, "null-pointer");
        }
        if (write) {
            // The byte to write is logged before the restart check, so a refused write still shows
            // its data.
            line.AddHex("data", t.pcData[0]);
        }
        if (Restarting(session, card)) {
            return Finish(line, kAdlError, "restarting");
        }
        // Only line 1 carries the fan controller; any other address finds nobody.
        const uint8_t address = t.iLine == kAdlI2cLine && t.iAddress >= 0 && t.iAddress <= 0xFF
                                    ? static_cast<uint8_t>(t.iAddress)
                                    : 0;
        // The offset was already limited to 0..255, so this cast loses nothing.
        const uint8_t reg = static_cast<uint8_t>(t.iOffset);
        uint8_t byte = 0;
        // Only one of the two is called. A read lands in the local byte first, so the caller's
        // buffer changes only on success.
        const sim::I2cOutcome outcome = write ? session.Sim().I2cWrite(card, address, reg, t.pcData[0])
                                              : session.Sim().I2cRead(card, address, reg, &byte);
        // NoDevice and BusError both return the generic error status; only the journal reason
        // tells them apart.
        if (outcome == sim::I2cOutcome::NoDevice) {
            return Finish(line, kAdlError, "no-device");
        }
        if (outcome == sim::I2cOutcome::BusError) {
            return Finish(line, kAdlError, "bus-error");
        }
        if (read) {
            // A failed read returns above this point, so it leaves pcData untouched.
            t.pcData[0] = byte;
            Finish(line, kAdlOk);
            line.AddHex("data", byte);
            return kAdlOk;
        }
        return Finish(line, kAdlOk);
    });
}

}  // extern "C"

// The exports keep the signatures the program resolves them by.
static_assert(std::is_same_v<decltype(&ADL_Main_Control_Create), AdlMainControlCreateFn>);
static_assert(std::is_same_v<decltype(&ADL_Main_Control_Destroy), AdlMainControlDestroyFn>);
static_assert(std::is_same_v<decltype(&ADL_Adapter_NumberOfAdapters_Get), AdlAdapterNumberOfAdaptersGetFn>);
static_assert(std::is_same_v<decltype(&ADL_Adapter_AdapterInfo_Get), AdlAdapterAdapterInfoGetFn>);
static_assert(std::is_same_v<decltype(&ADL_Adapter_Active_Get), AdlAdapterActiveGetFn>);
static_assert(std::is_same_v<decltype(&ADL_Adapter_VideoBiosInfo_Get), AdlAdapterVideoBiosInfoGetFn>);
static_assert(std::is_same_v<decltype(&ADL_Adapter_Crossfire_Caps), AdlAdapterCrossfireCapsFn>);
static_assert(std::is_same_v<decltype(&ADL_Adapter_Crossfire_Get), AdlAdapterCrossfireGetFn>);
static_assert(std::is_same_v<decltype(&ADL_Overdrive5_Temperature_Get), AdlOverdrive5TemperatureGetFn>);
static_assert(std::is_same_v<decltype(&ADL_Overdrive5_FanSpeedInfo_Get), AdlOverdrive5FanSpeedInfoGetFn>);
static_assert(std::is_same_v<decltype(&ADL_Overdrive5_FanSpeed_Get), AdlOverdrive5FanSpeedGetFn>);
static_assert(std::is_same_v<decltype(&ADL_Overdrive5_FanSpeed_Set), AdlOverdrive5FanSpeedSetFn>);
static_assert(std::is_same_v<decltype(&ADL_Overdrive5_FanSpeedToDefault_Set), AdlOverdrive5FanSpeedToDefaultSetFn>);
static_assert(std::is_same_v<decltype(&ADL_Display_WriteAndReadI2C), AdlDisplayWriteAndReadI2cFn>);

// On process attach this records the handle and file stem used by every call and turns off
// per-thread notifications; the load fails if AttachLibrary fails. Every other reason returns TRUE
// without doing anything.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        g_library = sim::ModuleStem(instance);
        DisableThreadLibraryCalls(instance);
        return sim::AttachLibrary(instance, true) ? TRUE : FALSE;
    }
    return TRUE;
}
