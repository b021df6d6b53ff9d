#pragma once
// The one process-wide record of what the program knows about each graphics adapter
// slot. Filled at start-up by the enumeration and the support-configuration reader,
// read by everyone afterwards.

#include <array>
#include <cstdint>
#include <string>

constexpr int kMaxAdapterSlots = 4;

struct AdapterTable {
    int32_t adapterCount = 0;
    int32_t UlpsOriginallyEnabled = 0;
    int32_t UlpsPendingDisable = 0;
    std::array<int32_t, kMaxAdapterSlots> supported{};
    std::array<int32_t, kMaxAdapterSlots> nvTransDuty{};
    std::array<int32_t, 101> NvDutyTranslationTable{};
    std::wstring vendorName;  // "AMD", "NVIDIA" or "Other": vendor of the last configured slot
    std::wstring VbiosText;   // set by the back-end initialisation
    std::array<std::wstring, kMaxAdapterSlots> marketName;
    std::array<std::wstring, kMaxAdapterSlots> curveText;
    std::array<std::wstring, kMaxAdapterSlots> skinName;
    std::array<std::wstring, kMaxAdapterSlots> smartOneText;
    std::array<std::wstring, kMaxAdapterSlots> smartTwoText;
};

// The process-wide instance.
AdapterTable& TheAdapterTable();
