#pragma once
// What the simulated machine holds: its cards, their driver libraries, the
// conditions they run in and the faults to inject. Read from the scenario file
// on every access, so a change shows at the next library call.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/FanControllerChip.h"
#include "sim/FanModel.h"

namespace sim {

// A reading the scenario fixes instead of the thermal model: a constant, or a
// linear ramp that starts when the setting appears and holds its end value.
struct TemperatureSetting {
    enum class Kind { Model, Fixed, Ramp };
    Kind kind = Kind::Model;
    double from = 0.0;
    double to = 0.0;
    double seconds = 0.0;
    std::string text = "model";  // as written, to tell when the setting changed

    double ValueAt(double secondsSinceSet) const;
};

enum class DriverKind { None, Adl, NvApi };

struct CardScenario {
    uint16_t vendor = 0x1002;
    uint16_t device = 0x67DF;
    uint16_t subsystem = 0;
    uint16_t subsystemVendor = 0;
    DriverKind driver = DriverKind::Adl;
    std::string name;
    bool active = true;                  // the display library's active flag
    // Logical adapters the display library lists for the card, all with the
    // card's bus number; only the first reports active.
    int adlEntries = 1;
    int busNumber = -1;                  // -1: the card's number + 1
    std::string vbiosPartNumber;         // display library's part number text
    uint32_t vbiosRevision = 0x70;       // NVIDIA revision words
    uint32_t vbiosOemRevision = 0x4;
    bool crossfireSupported = false;
    bool crossfireEnabled = false;
    int ulps = -1;                       // EnableUlps to install; -1 = leave the registry alone
    bool display = true;                 // NVIDIA: drives a display
    uint32_t displayOutputId = 0x100;
    double loadPercent = 10.0;
    TemperatureSetting gpuTemperature;
    TemperatureSetting boardTemperature;
    bool chipPresent = true;
    ControllerCurvePoints powerOnCurve = FactoryCurve();
    FanParams fan1;
    FanParams fan2;

    // "1002_67DF_0B37_1DA2": vendor, device, subsystem, subsystem vendor.
    std::string Identity() const;
    // "PCI\VEN_1002&DEV_67DF&SUBSYS_0B371DA2&REV_00", as the device tool matches it.
    std::string HardwareId() const;
};

struct FaultScenario {
    std::set<std::string> missing;           // entry points not provided (lower case)
    std::set<std::string> unloadable;        // library files that refuse to load (lower case)
    std::map<std::string, int32_t> fail;     // call (lower case) -> status it returns instead
    double i2cFailProbability = 0.0;         // each transfer fails with this chance
    int slowMs = 0;                          // every call takes at least this long
    std::map<std::string, int> slow;         // call (lower case) -> extra milliseconds

    bool Missing(const std::string& call) const;
    bool Unloadable(const std::string& file) const;
    // The forced status for a call, if any.
    bool Fails(const std::string& call, int32_t* status) const;
    int DelayMs(const std::string& call) const;
};

// Card sections run from [card0] to [card99].
constexpr size_t kMaxScenarioCards = 100;

struct Scenario {
    double timeScale = 1.0;  // simulated seconds per wall-clock second
    double ambient = 25.0;
    int restartMs = 1500;    // how long the device tool's restart takes
    uint64_t seed = 1;
    bool journalPid = false;  // every journal line ends with the caller's process id
    FaultScenario faults;
    std::vector<CardScenario> cards;
};

// The machine used when no scenario file exists: an NVIDIA card and an AMD card
// with ids Wine's adapter list can report.
std::string DefaultScenarioText();

// Unknown sections and keys and values that do not parse are reported in
// warnings (with their line) and otherwise ignored.
Scenario ParseScenario(const std::string& text, std::vector<std::string>* warnings = nullptr);

}  // namespace sim
