/*
 * Matches each keyed adapter slot with a section of Support.cfg. When the section lists part
 * numbers, it initialises the vendor back-end and redirects to the section named by the entry that
 * matches the card's VBIOS text. It copies the chosen section's name, skin, curve and smart-curve
 * texts into the adapter table. Once any slot is configured, it parses those texts into the
 * controller state's curves. The path overload only adds the existence check before opening the
 * INI reader.
 */
#include "adapters/SupportConfig.h"

#include <cstddef>

#include "adapters/FileBytes.h"
#include "adapters/IniFile.h"
#include "adapters/TextHelpers.h"
#include "gpu/fancontroller/DutyConversion.h"

namespace {

constexpr wchar_t kFileName[] = L"\\Support.cfg";
constexpr wchar_t kNoPartNumbers[] = L"N/A";
constexpr std::size_t kVendorIdLength = 4;
constexpr std::size_t kPartNumberMatchLength = 2;
constexpr std::size_t kSlots = kMaxAdapterSlots;

bool PartNumberMatches(const std::wstring& entry, const std::wstring& vbiosText)
{
    // Only the two-character Head and Tail of each text are compared, never the characters between
    // them.
    return Head(entry, kPartNumberMatchLength) == Head(vbiosText, kPartNumberMatchLength) &&
           Tail(entry, kPartNumberMatchLength) == Tail(vbiosText, kPartNumberMatchLength);
}

// Walks a ";"-separated part-number list for the first entry that matches the VBIOS
// text. Returns false when an empty entry or the end of the list comes first.
bool FindMatchingPartNumber(std::wstring list, const std::wstring& vbiosText, std::wstring& match)
{
    for (;;) {
        // Without a ";" this is the last entry: SplitFirst would hand it back again.
        const bool last = list.find(L';') == std::wstring::npos;
        const std::wstring entry = Trim(SplitFirst(list, L";"));
        if (entry.empty()) {
            return false;
        }
        if (PartNumberMatches(entry, vbiosText)) {
            match = entry;
            return true;
        }
        if (last) {
            return false;
        }
    }
}

// Four points "T/D;T/D;T/D;T/D". Each point consumes the text up to its "/" and ";";
// missing separators leave the rest of the text to the following points.
template <typename Curve>
void ParseCurve(std::wstring text, Curve& curve, bool convertDuty)
{
    for (std::size_t point = 0; point < curve.temperature.size(); ++point) {
        curve.temperature[point] = LenientToInt(SplitFirst(text, L"/"));
        const int32_t duty = LenientToInt(SplitFirst(text, L";"));
        // The flag lets one parser keep raw duties for smart curve one and convert percentages for
        // the default curve and smart curve two.
        curve.duty[point] = convertDuty ? PercentToDutyByte(duty) : duty;
    }
}

// adapterCount comes from the key building, which never exceeds the slots; the bound
// keeps a corrupted count from indexing past them.
std::size_t SlotsInUse(const AdapterTable& table)
{
    if (table.adapterCount <= 0) {
        return 0;
    }
    const auto count = static_cast<std::size_t>(table.adapterCount);
    // Example: adapterCount 6 gives 4 slots, 3 gives 3, and zero or negative gives none, so the
    // slot loops do nothing.
    return count < kSlots ? count : kSlots;
}

void ClearSupported(AdapterTable& table)
{
    for (std::size_t slot = 0; slot < SlotsInUse(table); ++slot) {
        table.supported[slot] = 0;
    }
}

}  // namespace

std::wstring SupportConfigPath(const std::wstring& workDir)
{
    return workDir + kFileName;
}

std::wstring VendorNameOfKey(const std::wstring& adapterKey)
{
    const std::wstring vendorId = Head(adapterKey, kVendorIdLength);
    if (vendorId == L"1002") {
        return L"AMD";
    }
    if (vendorId == L"10DE") {
        return L"NVIDIA";
    }
    return L"Other";
}

int32_t ReadSupportConfig(ControllerState& state, AdapterTable& table, const std::wstring& path,
                          const InitBackendForVendorFn& initBackendForVendor)
{
    // A missing file clears support and reports the file as not found without opening it.
    if (!FileExists(path)) {
        ClearSupported(table);
        state.m_bSupportFileFound = 0;
        return 0;
    }
    CIniFile ini(path);
    return ReadSupportConfig(state, table, ini, initBackendForVendor);
}

int32_t ReadSupportConfig(ControllerState& state, AdapterTable& table, CIniFile& ini,
                          const InitBackendForVendorFn& initBackendForVendor)
{
    // Every in-use slot starts unsupported; only a slot that passes all the checks below is set to
    // 1.
    ClearSupported(table);
    const std::size_t slotCount = SlotsInUse(table);
    state.m_bSupportFileFound = 1;
    int32_t configured = 0;

    for (std::size_t slot = 0; slot < slotCount; ++slot) {
        const std::wstring& key = state.m_strAdapterKey[slot];
        // A key with no section, or with a section holding no named keys, leaves the slot skipped
        // and unsupported.
        if (!ini.SectionExists(key)) {
            continue;
        }
        const std::wstring partNumbers = Trim(ini.ReadString(key, L"PN"));
        state.m_strPartNumbers[slot] = partNumbers;

        std::wstring dataSection = key;
        // A real part-number list needs the back-end, which supplies VbiosText, and switches
        // reading to the matching entry's section; a failed back-end skips the slot, which
        // ClearSupported already set to 0.
        if (partNumbers != kNoPartNumbers && !partNumbers.empty()) {
            if (!initBackendForVendor || !initBackendForVendor(Head(key, kVendorIdLength))) {
                continue;
            }
            if (!FindMatchingPartNumber(partNumbers, table.VbiosText, dataSection)) {
                table.supported[slot] = 0;
                continue;
            }
        }

        table.marketName[slot] = ini.ReadString(dataSection, L"Name");
        table.skinName[slot] = ini.ReadString(dataSection, L"Skin");
        table.curveText[slot] = ini.ReadString(dataSection, L"Curve");
        table.smartOneText[slot] = ini.ReadString(dataSection, L"SmartOne");
        table.smartTwoText[slot] = ini.ReadString(dataSection, L"SmartTwo");
        table.nvTransDuty[slot] = LenientToInt(ini.ReadString(dataSection, L"NvTransDuty"));

        table.supported[slot] = 1;
        ++state.m_nBackendAdapterCount;

        // A slot without a skin ends the whole read with 0 and marks the file not found, even
        // after earlier slots were configured; their table entries stay filled.
        if (table.skinName[slot].empty()) {
            state.m_bSupportFileFound = 0;
            return 0;
        }
        // These flags only ever go from 1 to 0, so one slot lacking a text turns that curve kind
        // off for all slots.
        if (table.curveText[slot].empty()) {
            state.m_bHasDefaultCurve = 0;
        }
        if (table.smartOneText[slot].empty() || table.smartTwoText[slot].empty()) {
            state.m_bHasSmartCurves = 0;
        }
        table.vendorName = VendorNameOfKey(key);
        configured = 1;
    }

    if (configured) {
        // Curves are parsed only after the slot loop, because only then are both flags final.
        for (std::size_t slot = 0; slot < kSlots; ++slot) {
            if (state.m_bHasDefaultCurve) {
                ParseCurve(table.curveText[slot], state.m_defaultCurve[slot], true);
            }
            if (state.m_bHasSmartCurves) {
                ParseCurve(table.smartOneText[slot], state.m_fanCurve[0][slot], false);
                ParseCurve(table.smartTwoText[slot], state.m_fanCurve[1][slot], true);
            }
        }
    }
    return configured;
}
