/*
 * Table-driven tests of the adapter key helpers. MakeAdapterKeyTest gives MakeAdapterKey device
 * identifier strings, then checks the key and what DeviceFieldOfKey takes back out of that key.
 * BuildAdapterKeysTest puts raw identifiers into the adapter key slots and runs BuildAdapterKeys.
 * It then checks the adapter count, the rewritten key slots and the device-id slots.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "adapters/AdapterKeys.h"

namespace {

// One case: the identifier passed in, the key expected from it, and the device field expected from
// that key.
struct KeyCase {
    std::wstring identifier;
    std::wstring key;
    std::wstring deviceId;
};

class MakeAdapterKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MakeAdapterKeyTest, CutsClampedFields)
{
    const KeyCase& c = GetParam();
    const std::wstring key = MakeAdapterKey(c.identifier);
    EXPECT_EQ(key, c.key);
    // In every case the device field is the key's characters from index 5, up to four of them. For
    // example "PLAY___" gives "__" and "10___" gives "".
    EXPECT_EQ(DeviceFieldOfKey(key), c.deviceId);
}

// Each field is cut from the identifier at a fixed position and clamped to its length, and the
// fields are joined with underscores. "ROOT\DISPLAY\0000" has "PLAY" at the vendor position and
// ends before the device field, giving "PLAY___". The last case builds its strings with explicit
// lengths so that the embedded NUL is kept, and that NUL is copied into the key like any other
// character.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeAdapterKeyTest,
    ::testing::Values(
        KeyCase{L"PCI\\VEN_10DE&DEV_1B80&SUBSYS_11AA10DE&REV_A1\\4&2B8A4B1&0&0019", L"10DE_1B80_11AA_10DE", L"1B80"},
        // The case Windows reports is kept.
        KeyCase{L"PCI\\VEN_1002&DEV_67df&SUBSYS_0000abcd&REV_00", L"1002_67df_0000_abcd", L"67df"},
        KeyCase{L"ROOT\\DISPLAY\\0000", L"PLAY___", L"__"},
        KeyCase{L"", L"___", L""},
        KeyCase{L"PCI\\VEN_10", L"10___", L""},
        KeyCase{L"PCI\\VEN_10DE&DEV_1B", L"10DE_1B__", L"1B__"},
        // Exactly up to the last field's start, and one character into it.
        KeyCase{L"PCI\\VEN_10DE&DEV_1B80&SUBSYS_11AA", L"10DE_1B80_11AA_", L"1B80"},
        KeyCase{L"PCI\\VEN_10DE&DEV_1B80&SUBSYS_11AA1", L"10DE_1B80_11AA_1", L"1B80"},
        KeyCase{std::wstring(L"PCI\\VEN_10\0E&DEV_1B80", 21), std::wstring(L"10\0E_1B80__", 11), L"1B80"}));

// One BuildAdapterKeys case: a name for the test, the slot texts before the call, the expected
// count, and the expected key and device-id slots after it.
struct BuildCase {
    const char* name;
    std::array<std::wstring, kMaxAdapterSlots> listed;
    int32_t adapterCount;
    std::array<std::wstring, kMaxAdapterSlots> keys;
    std::array<std::wstring, kMaxAdapterSlots> deviceIds;
};

const std::wstring kNvidia = L"PCI\\VEN_10DE&DEV_1B80&SUBSYS_11AA10DE&REV_A1\\4&2B8A4B1&0&0019";
const std::wstring kAmd = L"PCI\\VEN_1002&DEV_67DF&SUBSYS_1234ABCD&REV_C7\\4&1&0&0008";
const std::wstring kRoot = L"ROOT\\DISPLAY\\0000";

class BuildAdapterKeysTest : public ::testing::TestWithParam<BuildCase> {};

TEST_P(BuildAdapterKeysTest, KeysSlotsUpToTheFirstEmptyOne)
{
    const BuildCase& c = GetParam();
    ControllerState state;
    AdapterTable table;
    // The preset count is 3 so that cases expecting another count show it is overwritten, not
    // kept.
    table.adapterCount = 3;  // whatever was there before is replaced by the count
    state.m_strAdapterKey = c.listed;
    BuildAdapterKeys(state, table);
    EXPECT_EQ(table.adapterCount, c.adapterCount);
    EXPECT_EQ(state.m_strAdapterKey, c.keys);
    EXPECT_EQ(state.m_strDeviceId, c.deviceIds);
}

// Slots from the first one up to the first empty slot are keyed, and the count is how many were
// keyed. In "Short", texts too short to reach any field ("PCI", "x") still count and become "___".
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildAdapterKeysTest,
    ::testing::Values(
        BuildCase{"OneNvidia", {kNvidia, L"", L"", L""}, 1,
                  {L"10DE_1B80_11AA_10DE", L"", L"", L""}, {L"1B80", L"", L"", L""}},
        BuildCase{"None", {L"", L"", L"", L""}, 0, {L"", L"", L"", L""}, {L"", L"", L"", L""}},
        // Slot 0 empty: nothing is keyed, even when later slots hold text.
        BuildCase{"FirstEmpty", {L"", kNvidia, L"", L""}, 0, {L"", kNvidia, L"", L""}, {L"", L"", L"", L""}},
        // The walk stops at the first empty slot; later slots stay as listed.
        BuildCase{"GapStops", {kAmd, kRoot, L"", kNvidia}, 2,
                  {L"1002_67DF_1234_ABCD", L"PLAY___", L"", kNvidia}, {L"67DF", L"__", L"", L""}},
        BuildCase{"FourSlots", {kAmd, kNvidia, kNvidia, kRoot}, 4,
                  {L"1002_67DF_1234_ABCD", L"10DE_1B80_11AA_10DE", L"10DE_1B80_11AA_10DE", L"PLAY___"},
                  {L"67DF", L"1B80", L"1B80", L"__"}},
        BuildCase{"Short", {L"PCI", L"x", L"", L""}, 2, {L"___", L"___", L"", L""}, {L"", L"", L"", L""}}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.name); });

}  // namespace
