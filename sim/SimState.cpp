/*
 * Turns a SimState into INI-style text and back, so card memory survives between library calls
 * made from any process. SerializeState writes a header line, a [machine] section and one [cardN]
 * section per card. ParseState checks the header, groups the INI entries by section and key, and
 * rebuilds the state only when every expected value parses. Doubles are written in a form that
 * reads back exactly and each register bank as a fixed-width hex string, so a save followed by a
 * load gives back the same values.
 */
#include "sim/SimState.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "sim/IniText.h"
#include "sim/Scenario.h"

namespace sim {

namespace {

// ParseState accepts only text that begins with this exact line; text with any other first line is
// not taken as a state file.
constexpr const char* kHeader = "# vantrel simulated card state, format 1";

std::string Double(double value)
{
    char text[40];
    // %.17g prints enough significant digits for strtod in ReadDouble to read back the same
    // double.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Two upper-case hex digits per byte, high nibble first, so the 256-byte bank always becomes 512
// characters; for example 0x3C is written as "3C".
std::string Bank(const std::array<uint8_t, 256>& bank)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bank) {
        text += digits[b >> 4];
        text += digits[b & 0xF];
    }
    return text;
}

bool ReadBank(const std::string& text, std::array<uint8_t, 256>* bank)
{
    // Anything other than two digits per byte rejects the whole bank, including an absent key that
    // reads as an empty string.
    if (text.size() != 512) {
        return false;
    }
    for (size_t i = 0; i < 256; ++i) {
        const std::string pair = text.substr(2 * i, 2);
        char* end = nullptr;
        const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        // Each pair is parsed on its own, and a character strtoul does not take as a hex digit
        // stops it early and fails the bank.
        if (*end != '\0') {
            return false;
        }
        (*bank)[i] = static_cast<uint8_t>(value);
    }
    return true;
}

bool ReadDouble(const std::string& text, double* out)
{
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    // A key missing from its section reads as empty through the map's operator[], so the empty
    // check turns it into a failure rather than a zero.
    return !text.empty() && *end == '\0';
}

bool ReadInt64(const std::string& text, int64_t* out)
{
    char* end = nullptr;
    *out = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0';
}

bool ReadUint64(const std::string& text, uint64_t* out)
{
    char* end = nullptr;
    *out = std::strtoull(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0';
}

}  // namespace

std::string SerializeState(const SimState& state)
{
    std::string out = std::string(kHeader) + "\n[machine]\n";
    out += "wall_ms = " + std::to_string(state.wallMs) + "\n";
    out += "sim_seconds = " + Double(state.simSeconds) + "\n";
    out += "seed = " + std::to_string(state.seed) + "\n";
    out += "rng = " + std::to_string(state.rng) + "\n";
    out += "cards = " + std::to_string(state.cards.size()) + "\n";
    for (size_t i = 0; i < state.cards.size(); ++i) {
        const CardState& c = state.cards[i];
        out += "[card" + std::to_string(i) + "]\n";
        out += "identity = " + c.identity + "\n";
        out += "bank = " + Bank(c.bank) + "\n";
        out += "fan1_manual = " + std::to_string(c.fan1Manual ? 1 : 0) + "\n";
        out += "fan1_percent = " + std::to_string(c.fan1Percent) + "\n";
        out += "fan1_rpm = " + Double(c.fan1Rpm) + "\n";
        out += "fan2_rpm = " + Double(c.fan2Rpm) + "\n";
        out += "gpu_temperature = " + Double(c.gpuTemperature) + "\n";
        out += "board_temperature = " + Double(c.boardTemperature) + "\n";
        out += "gpu_setting = " + c.gpuSetting + "\n";
        out += "gpu_setting_since = " + Double(c.gpuSettingSince) + "\n";
        out += "board_setting = " + c.boardSetting + "\n";
        out += "board_setting_since = " + Double(c.boardSettingSince) + "\n";
        out += "restarts = " + std::to_string(c.restarts) + "\n";
        out += "restarting_until_ms = " + std::to_string(c.restartingUntilMs) + "\n";
        out += "ulps = " + std::to_string(c.ulps) + "\n";
    }
    return out;
}

bool ParseState(const std::string& text, SimState* state)
{
    if (text.rfind(kHeader, 0) != 0) {
        return false;
    }
    // Entries are grouped by section, then by key; a repeated key keeps its last value.
    std::map<std::string, std::map<std::string, std::string>> sections;
    for (const IniEntry& e : ParseIni(text)) {
        sections[e.section][e.key] = e.value;
    }
    SimState parsed;
    auto& m = sections["machine"];
    uint64_t count = 0;
    // The card count is capped at the scenario card limit before it drives the loop below.
    if (!ReadInt64(m["wall_ms"], &parsed.wallMs) || !ReadDouble(m["sim_seconds"], &parsed.simSeconds) ||
        !ReadUint64(m["seed"], &parsed.seed) || !ReadUint64(m["rng"], &parsed.rng) ||
        !ReadUint64(m["cards"], &count) || count > kMaxScenarioCards) {
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) {
        // Sections are looked up under the same cardN names SerializeState writes; sections past
        // the count are never read.
        auto& s = sections["card" + std::to_string(i)];
        CardState c;
        int64_t manual = 0;
        int64_t percent = 0;
        int64_t restarts = 0;
        int64_t ulps = 0;
        c.identity = s["identity"];
        c.gpuSetting = s["gpu_setting"];
        c.boardSetting = s["board_setting"];
        // An empty identity is rejected because the simulation compares it with the scenario card
        // to decide whether this state still belongs to that card.
        if (c.identity.empty() || !ReadBank(s["bank"], &c.bank) || !ReadInt64(s["fan1_manual"], &manual) ||
            !ReadInt64(s["fan1_percent"], &percent) || !ReadDouble(s["fan1_rpm"], &c.fan1Rpm) ||
            !ReadDouble(s["fan2_rpm"], &c.fan2Rpm) || !ReadDouble(s["gpu_temperature"], &c.gpuTemperature) ||
            !ReadDouble(s["board_temperature"], &c.boardTemperature) ||
            !ReadDouble(s["gpu_setting_since"], &c.gpuSettingSince) ||
            !ReadDouble(s["board_setting_since"], &c.boardSettingSince) || !ReadInt64(s["restarts"], &restarts) ||
            !ReadInt64(s["restarting_until_ms"], &c.restartingUntilMs) || !ReadInt64(s["ulps"], &ulps)) {
            return false;
        }
        c.fan1Manual = manual != 0;
        c.fan1Percent = static_cast<int>(percent);
        c.restarts = static_cast<uint32_t>(restarts);
        c.ulps = static_cast<int>(ulps);
        parsed.cards.push_back(c);
    }
    *state = parsed;
    return true;
}

}  // namespace sim
