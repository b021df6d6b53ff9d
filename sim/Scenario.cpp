/*
 * Turns scenario INI text into a Scenario. ParseScenario first creates every [cardN] section
 * listed, so a card with no keys still exists. It then hands each entry to ReadSim, ReadFaults or
 * ReadCard by section, and finally fills in each card's defaults in card-number order. Nothing is
 * fatal: a bad value or an unknown key adds a "line N: ..." warning and leaves the field as it
 * was. The small parsers reject trailing text and out-of-range numbers, so every later conversion
 * to an integer is defined.
 */
#include "sim/Scenario.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "sim/IniText.h"

namespace sim {

namespace {

// strtod must consume the whole text, and overflow sets errno and fails. Words such as "nan" or
// "inf" pass here and are left to the callers' range checks.
bool ParseDouble(const std::string& text, double* out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0') {
        return false;
    }
    *out = value;
    return true;
}

// Decimal, or hexadecimal with a 0x prefix.
bool ParseInteger(const std::string& text, long long* out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    // Base 0 takes the base from the prefix. Values beyond long long set errno and fail.
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') {
        return false;
    }
    *out = value;
    return true;
}

bool ParseBool(const std::string& text, bool* out)
{
    // Case is ignored, so "Yes", "ON" and "False" are accepted; any other word leaves out
    // untouched.
    const std::string t = ToLower(text);
    if (t == "1" || t == "yes" || t == "true" || t == "on") {
        *out = true;
        return true;
    }
    if (t == "0" || t == "no" || t == "false" || t == "off") {
        *out = false;
        return true;
    }
    return false;
}

// Exactly one to four hex digits: strtoul alone would also take a sign or
// leading blanks ("-1" would become FFFF).
bool ParseHex16(const std::string& text, uint16_t* out)
{
    if (text.empty() || text.size() > 4) {
        return false;
    }
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    *out = static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 16));
    return true;
}

// Items separated by commas and/or blanks.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    // The appended comma flushes the last item. Empty items are dropped, so "a,, b" gives two
    // items.
    for (char c : text + ",") {
        if (c == ',' || c == ' ' || c == '\t') {
            if (!item.empty()) {
                items.push_back(item);
            }
            item.clear();
        } else {
            item += c;
        }
    }
    return items;
}

bool ParseTemperature(const std::string& text, TemperatureSetting* out)
{
    TemperatureSetting setting;
    // The original spelling is kept in text, while parsing works on a lower-case copy.
    setting.text = text;
    std::istringstream in(ToLower(text));
    std::string word;
    in >> word;
    if (word == "model") {
        setting.kind = TemperatureSetting::Kind::Model;
    } else if (word == "ramp") {
        // "ramp 30 80 60" goes from 30 to 80 over 60 seconds; a negative duration fails.
        if (!(in >> setting.from >> setting.to >> setting.seconds) || setting.seconds < 0.0) {
            return false;
        }
        setting.kind = TemperatureSetting::Kind::Ramp;
    } else if (ParseDouble(word, &setting.from)) {
        setting.kind = TemperatureSetting::Kind::Fixed;
        // A fixed temperature is a setting whose start and end are the same value.
        setting.to = setting.from;
    } else {
        return false;
    }
    std::string rest;
    // Any word after the form is an error, e.g. "40 C".
    if (in >> rest) {
        return false;
    }
    // Readings a sensor could give; keeps every conversion to integers defined.
    for (double t : {setting.from, setting.to}) {
        if (!(t >= -100.0 && t <= 255.0)) {
            return false;
        }
    }
    if (!(setting.seconds <= 1.0e6)) {
        return false;
    }
    *out = setting;
    return true;
}

// "40 55 70 85 / 77 115 178 255": four temperatures, then four duties 0..255.
bool ParseCurve(const std::string& text, ControllerCurvePoints* out)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos) {
        return false;
    }
    const std::vector<std::string> temps = SplitList(text.substr(0, slash));
    const std::vector<std::string> duties = SplitList(text.substr(slash + 1));
    // Exactly four values are needed on each side, so "40 55 70 / 77 115 178 255" fails.
    if (temps.size() != 4 || duties.size() != 4) {
        return false;
    }
    ControllerCurvePoints curve{};
    for (size_t i = 0; i < 4; ++i) {
        long long t = 0;
        long long d = 0;
        // Hex is accepted too, e.g. "0x50" for 80. out is written only after all eight values
        // pass.
        if (!ParseInteger(temps[i], &t) || !ParseInteger(duties[i], &d) || t < 0 || t > 255 || d < 0 ||
            d > 255) {
            return false;
        }
        curve.temperature[i] = static_cast<uint8_t>(t);
        curve.duty[i] = static_cast<uint8_t>(d);
    }
    *out = curve;
    return true;
}

// "1002_67DF" or "1002_67DF_0B37_1DA2".
bool ParseIdentity(const std::string& text, CardScenario* card)
{
    std::vector<std::string> fields;
    std::string field;
    for (char c : text + "_") {
        // Either '_' or ':' separates fields, and the appended '_' closes the last one. So
        // "1002_67DF_" gives three fields and fails.
        if (c == '_' || c == ':') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (fields.size() != 2 && fields.size() != 4) {
        return false;
    }
    // When only vendor and device are given, the subsystem ids are set to 0.
    uint16_t v[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!ParseHex16(fields[i], &v[i])) {
            return false;
        }
    }
    // The card changes only after every field has parsed.
    card->vendor = v[0];
    card->device = v[1];
    card->subsystem = v[2];
    card->subsystemVendor = v[3];
    return true;
}

struct Reader {
    // May be null, in which case warnings are dropped.
    std::vector<std::string>* warnings;

    void Warn(const IniEntry& e, const std::string& what)
    {
        if (warnings) {
            warnings->push_back("line " + std::to_string(e.line) + ": " + what);
        }
    }
    void Bad(const IniEntry& e) { Warn(e, "bad value for " + e.section + "." + e.key + ": \"" + e.value + "\""); }

    template <typename T>
    void Number(const IniEntry& e, T* out, double lo, double hi)
    {
        double v = 0.0;
        long long i = 0;
        // Integers are tried first, so hex such as "0x4" is accepted; anything else must parse as
        // a double. The final cast truncates, so 2.7 for an integer field gives 2.
        if (ParseInteger(e.value, &i)) {
            v = static_cast<double>(i);
        } else if (!ParseDouble(e.value, &v)) {
            Bad(e);
            return;
        }
        // Written so that NaN fails too: converting it to an integer is undefined.
        if (!(v >= lo && v <= hi)) {
            Bad(e);
            return;
        }
        *out = static_cast<T>(v);
    }
    void Flag(const IniEntry& e, bool* out)
    {
        // ParseBool writes out only on success, so a bad flag keeps its old value.
        if (!ParseBool(e.value, out)) {
            Bad(e);
        }
    }
};

void ReadSim(Reader& r, const IniEntry& e, Scenario* s)
{
    if (e.key == "time_scale") {
        // A repeated key overwrites the earlier value, and an unknown key only warns.
        r.Number(e, &s->timeScale, 0.0, 1000.0);
    } else if (e.key == "ambient") {
        r.Number(e, &s->ambient, -40.0, 80.0);
    } else if (e.key == "restart_ms") {
        r.Number(e, &s->restartMs, 0.0, 600000.0);
    } else if (e.key == "seed") {
        // The upper bound stays below 2^53, so every accepted integer seed passes through double
        // without loss.
        r.Number(e, &s->seed, 0.0, 9.0e15);
    } else if (e.key == "journal_pid") {
        r.Flag(e, &s->journalPid);
    } else {
        r.Warn(e, "unknown key sim." + e.key);
    }
}

void ReadFaults(Reader& r, const IniEntry& e, FaultScenario* f)
{
    if (e.key == "missing" || e.key == "unloadable") {
        // Repeated lines add to the set. Names are lower-cased to match the lookups.
        auto& set = e.key == "missing" ? f->missing : f->unloadable;
        for (const std::string& item : SplitList(e.value)) {
            set.insert(ToLower(item));
        }
    } else if (e.key == "fail" || e.key == "slow") {
        for (const std::string& item : SplitList(e.value)) {
            const size_t eq = item.find('=');
            const std::string call = ToLower(item.substr(0, eq));
            // Without '=', a fail entry uses status -1 and a slow entry adds no delay. For
            // example, "fail = a, b=5" fails a with -1 and b with 5.
            long long value = e.key == "fail" ? -1 : 0;
            if (eq != std::string::npos && !ParseInteger(item.substr(eq + 1), &value)) {
                // A bad item is reported and skipped, and the other items on the line still apply.
                r.Bad(e);
                continue;
            }
            if (e.key == "fail") {
                f->fail[call] = static_cast<int32_t>(value);
            } else {
                // Delays outside 0..600000 ms are clamped rather than rejected.
                f->slow[call] = static_cast<int>(std::clamp(value, 0LL, 600000LL));
            }
        }
    } else if (e.key == "i2c_fail") {
        r.Number(e, &f->i2cFailProbability, 0.0, 1.0);
    } else if (e.key == "slow_ms") {
        r.Number(e, &f->slowMs, 0.0, 600000.0);
    } else {
        r.Warn(e, "unknown key faults." + e.key);
    }
}

bool ReadFanKey(Reader& r, const IniEntry& e, CardScenario* c)
{
    const bool first = e.key.rfind("fan1_", 0) == 0;
    const bool second = e.key.rfind("fan2_", 0) == 0;
    if (!first && !second) {
        return false;
    }
    FanParams& fan = first ? c->fan1 : c->fan2;
    // Both prefixes are five characters long, so rest is the key's suffix: "fan2_min_rpm" gives
    // "min_rpm".
    const std::string rest = e.key.substr(5);
    if (rest == "max_rpm") {
        r.Number(e, &fan.maxRpm, 1.0, 30000.0);
    } else if (rest == "min_rpm") {
        r.Number(e, &fan.minRpm, 0.0, 30000.0);
    } else if (rest == "spin_up_s") {
        r.Number(e, &fan.spinUpSeconds, 0.0, 600.0);
    } else if (rest == "spin_down_s") {
        r.Number(e, &fan.spinDownSeconds, 0.0, 600.0);
    } else {
        // Returning false lets ReadCard report the key as unknown.
        return false;
    }
    return true;
}

void ReadCard(Reader& r, const IniEntry& e, CardScenario* c, bool* driverGiven)
{
    if (e.key == "id") {
        if (!ParseIdentity(e.value, c)) {
            r.Bad(e);
        }
    } else if (e.key == "driver") {
        const std::string v = ToLower(e.value);
        if (v == "adl") {
            c->driver = DriverKind::Adl;
        } else if (v == "nvapi") {
            c->driver = DriverKind::NvApi;
        } else if (v == "none") {
            c->driver = DriverKind::None;
        } else {
            r.Bad(e);
            // driverGiven stays false for a bad value, so the vendor default is applied
            // afterwards.
            return;
        }
        *driverGiven = true;
    } else if (e.key == "name") {
        c->name = e.value;
    } else if (e.key == "active") {
        r.Flag(e, &c->active);
    } else if (e.key == "adl_entries") {
        r.Number(e, &c->adlEntries, 1.0, 8.0);
    } else if (e.key == "bus") {
        r.Number(e, &c->busNumber, 0.0, 255.0);
    } else if (e.key == "vbios") {
        // Longer part numbers are cut to 255 characters.
        c->vbiosPartNumber = e.value.substr(0, 255);
    } else if (e.key == "vbios_revision") {
        r.Number(e, &c->vbiosRevision, 0.0, 4294967295.0);
    } else if (e.key == "vbios_oem_revision") {
        r.Number(e, &c->vbiosOemRevision, 0.0, 4294967295.0);
    } else if (e.key == "crossfire_supported") {
        r.Flag(e, &c->crossfireSupported);
    } else if (e.key == "crossfire_enabled") {
        r.Flag(e, &c->crossfireEnabled);
    } else if (e.key == "ulps") {
        if (ToLower(e.value) == "none") {
            // "none" is stored as -1; otherwise only 0 or 1 is accepted.
            c->ulps = -1;
        } else {
            r.Number(e, &c->ulps, 0.0, 1.0);
        }
    } else if (e.key == "display") {
        r.Flag(e, &c->display);
    } else if (e.key == "display_output_id") {
        r.Number(e, &c->displayOutputId, 0.0, 4294967295.0);
    } else if (e.key == "load") {
        r.Number(e, &c->loadPercent, 0.0, 100.0);
    } else if (e.key == "gpu_temp" || e.key == "board_temp") {
        // Both keys share one parser, e.g. "board_temp = ramp 30 80 60".
        if (!ParseTemperature(e.value, e.key == "gpu_temp" ? &c->gpuTemperature : &c->boardTemperature)) {
            r.Bad(e);
        }
    } else if (e.key == "chip") {
        r.Flag(e, &c->chipPresent);
    } else if (e.key == "curve") {
        if (!ParseCurve(e.value, &c->powerOnCurve)) {
            r.Bad(e);
        }
    } else if (e.key == "hybrid") {
        bool hybrid = true;
        if (ParseBool(e.value, &hybrid)) {
            // A single hybrid key sets the stop behaviour of both fans.
            c->fan1.hybridStop = hybrid;
            c->fan2.hybridStop = hybrid;
        } else {
            r.Bad(e);
        }
    } else if (!ReadFanKey(r, e, c)) {
        // Keys starting with fan1_ or fan2_ are tried last. Anything still unmatched gets a
        // warning.
        r.Warn(e, "unknown key " + e.section + "." + e.key);
    }
}

bool CardNumber(const std::string& section, int* number)
{
    static_assert(kMaxScenarioCards == 100, "two digits name a card");
    // A card section is "card" plus one or two characters, so the names run from card0 to card99.
    // "[card]" and "[card100]" are not cards.
    if (section.rfind("card", 0) != 0 || section.size() == 4 || section.size() > 6) {
        return false;
    }
    long long n = 0;
    const std::string digits = section.substr(4);
    // The digit check keeps out signs and "0x". "[card7]" and "[card07]" both name card 7 and
    // share one CardScenario.
    if (digits.find_first_not_of("0123456789") != std::string::npos || !ParseInteger(digits, &n)) {
        return false;
    }
    *number = static_cast<int>(n);
    return true;
}

std::string Lower(const std::string& s)
{
    return ToLower(s);
}

}  // namespace

double TemperatureSetting::ValueAt(double secondsSinceSet) const
{
    // Fixed and model settings, a zero-length ramp and a finished ramp all report the end value.
    if (kind != Kind::Ramp || seconds <= 0.0 || secondsSinceSet >= seconds) {
        return to;
    }
    if (secondsSinceSet <= 0.0) {
        return from;
    }
    // Linear in between: a ramp from 30 to 80 over 100 s gives 42.5 after 25 s.
    return from + (to - from) * secondsSinceSet / seconds;
}

std::string CardScenario::Identity() const
{
    char text[32];
    // Each field is four upper-case hex digits, e.g. "1002_67DF_0000_0000".
    std::snprintf(text, sizeof text, "%04X_%04X_%04X_%04X", vendor, device, subsystem, subsystemVendor);
    return text;
}

std::string CardScenario::HardwareId() const
{
    char text[64];
    // The subsystem comes before the subsystem vendor, with no separator between them.
    std::snprintf(text, sizeof text, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_00", vendor, device, subsystem,
                  subsystemVendor);
    return text;
}

bool FaultScenario::Missing(const std::string& call) const
{
    // Lookups lower-case the name to match what ReadFaults stored.
    return missing.count(Lower(call)) != 0;
}

bool FaultScenario::Unloadable(const std::string& file) const
{
    return unloadable.count(Lower(file)) != 0;
}

bool FaultScenario::Fails(const std::string& call, int32_t* status) const
{
    const auto it = fail.find(Lower(call));
    if (it == fail.end()) {
        return false;
    }
    *status = it->second;
    return true;
}

int FaultScenario::DelayMs(const std::string& call) const
{
    const auto it = slow.find(Lower(call));
    // The global slowMs is added to any per-call delay. With slow_ms = 100 and "slow = x=50", x is
    // delayed 150 ms and every other call 100 ms.
    return slowMs + (it == slow.end() ? 0 : it->second);
}

std::string DefaultScenarioText()
{
    // Neither card names a driver, so ParseScenario picks NvApi for vendor 10DE and Adl for vendor
    // 1002.
    return "# Simulated machine: one NVIDIA card with a display and one AMD card.\n"
           "[sim]\n"
           "time_scale = 1\n"
           "ambient = 25\n"
           "restart_ms = 1500\n"
           "\n"
           "[faults]\n"
           "\n"
           "[card0]\n"
           "id = 10DE_1B80_0000_0000\n"
           "name = NVIDIA GeForce GTX 1080\n"
           "vbios_revision = 0x86041A00\n"
           "vbios_oem_revision = 0x4\n"
           "load = 10\n"
           "\n"
           "[card1]\n"
           "id = 1002_67DF_0000_0000\n"
           "name = AMD Radeon RX 480\n"
           "vbios = 113-C9401100-101\n"
           "load = 10\n";
}

Scenario ParseScenario(const std::string& text, std::vector<std::string>* warnings)
{
    Scenario scenario;
    Reader reader{warnings};
    std::map<int, CardScenario> cards;
    std::map<int, bool> driverGiven;
    // Cards are created from the section list, so a [cardN] with no keys is still a card.
    for (const std::string& section : ListIniSections(text)) {
        int number = 0;
        if (CardNumber(section, &number)) {
            // operator[] default-constructs the card.
            cards[number];
        }
    }
    const std::vector<IniEntry> entries = ParseIni(text);
    for (const IniEntry& e : entries) {
        int number = 0;
        if (e.section == "sim") {
            ReadSim(reader, e, &scenario);
        } else if (e.section == "faults") {
            ReadFaults(reader, e, &scenario.faults);
        } else if (CardNumber(e.section, &number)) {
            // driverGiven[number] starts false and is set only by a valid driver key.
            ReadCard(reader, e, &cards[number], &driverGiven[number]);
        } else {
            // This warns once for each key line in the section; a header with no keys gives no
            // warning.
            reader.Warn(e, "unknown section [" + e.section + "]");
        }
    }
    // std::map walks cards by number, so scenario.cards is in card-number order, not file order,
    // and gaps in the numbering close up.
    for (auto& [number, card] : cards) {
        if (!driverGiven[number]) {
            // Vendor 1002 defaults to Adl, 10DE to NvApi, and any other vendor to None.
            card.driver = card.vendor == 0x1002 ? DriverKind::Adl
                          : card.vendor == 0x10DE ? DriverKind::NvApi
                                                  : DriverKind::None;
        }
        if (card.busNumber < 0) {
            // A negative bus number, which a bus key cannot produce, becomes the card's position
            // in the list plus one; for example, the second card gets 2.
            card.busNumber = static_cast<int>(scenario.cards.size()) + 1;
        }
        if (card.name.empty()) {
            card.name = "Simulated adapter " + std::to_string(number);
        }
        for (FanParams* fan : {&card.fan1, &card.fan2}) {
            // A minimum above the maximum is lowered to it, so TargetRpm never settles above
            // maxRpm.
            fan->minRpm = std::min(fan->minRpm, fan->maxRpm);
        }
        scenario.cards.push_back(card);
    }
    return scenario;
}

}  // namespace sim
