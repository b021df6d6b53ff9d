/*
 * Tests the registry walk that writes EnableUlps into marked adapter keys, and the detection that
 * reads it, on scratch keys built from AdapterKeySpec lists. A key counts as an adapter only when
 * it holds the marker value and EnableUlps. The write covers every such key at any depth.
 * Detection raises both table flags only from the first such key found on a level, and it never
 * lowers them.
 */
#include <gtest/gtest.h>

#include "tests/win32/ulps/UlpsTestSupport.h"

namespace {

// Several depths, two marked keys under different parents, keys that carry only one of
// the two values, and an adapter key nested below another adapter key.
const std::vector<AdapterKeySpec> kMixedTree = {
    {L"{GUID-A}\\0000", true, 1},
    {L"{GUID-A}\\0001", true, 1},
    {L"{GUID-A}\\0002", true, kNoValue},  // marked, no switch: never written
    {L"{GUID-B}\\0000", true, 0},
    {L"{GUID-B}\\0000\\Settings\\Deep", true, 1},
    {L"{GUID-C}\\0000", false, 1},  // switch without marker: not an adapter key
    {L"Top", true, 1},
};

// Each pass gets a fresh scratch key, so the disable pass cannot leave values for the enable pass.
// For example, {GUID-C}\0000 keeps 1 in the disable pass because it has no marker, and
// {GUID-A}\0002 stays without a value in both passes.
TEST(SetUlpsOnAdapterKeysTest, WritesEveryMarkedKeyAtEveryDepthAndNothingElse) {
    for (bool enable : {false, true}) {
        SCOPED_TRACE(enable ? "enable" : "disable");
        ScratchKey root(L"ulps-set");
        BuildTree(root, kMixedTree);
        SetUlpsOnAdapterKeys(root.Path(), kAdapterMarkerValueName, enable);
        const int written = enable ? 1 : 0;
        for (const AdapterKeySpec& key : kMixedTree) {
            SCOPED_TRACE(std::string(key.path.begin(), key.path.end()));
            const int expected = key.marked && key.enableUlps != kNoValue ? written : key.enableUlps;
            EXPECT_EQ(StoredUlps(root, key.path), expected);
        }
        DWORD type = REG_NONE;
        DWORD value = 0;
        // The written value must be stored as REG_DWORD, not only read back as a number.
        ASSERT_TRUE(root.GetDword(L"Top", kEnableUlpsValueName, &value, &type));
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    }
}

// The key holds the default marker, not OtherMarker, so it is not an adapter key for this walk and
// keeps 1.
TEST(SetUlpsOnAdapterKeysTest, UsesTheGivenMarkerName) {
    ScratchKey root(L"ulps-marker");
    BuildTree(root, {{L"{GUID-A}\\0000", true, 1}});
    SetUlpsOnAdapterKeys(root.Path(), L"OtherMarker", false);
    EXPECT_EQ(StoredUlps(root, L"{GUID-A}\\0000"), 1);
}

// Walking from a key that does not exist must not create it.
TEST(SetUlpsOnAdapterKeysTest, MissingStartKeyIsSkipped) {
    ScratchKey root(L"ulps-missing");
    SetUlpsOnAdapterKeys(root.Path(L"Absent"), kAdapterMarkerValueName, true);
    EXPECT_FALSE(root.KeyExists(L"Absent"));
}

struct DetectCase {
    const char* name;
    std::vector<AdapterKeySpec> tree;
    bool expectDetected;
};

TEST(DetectUlpsTest, SetsBothFlagsOnlyWhenTheFirstAdapterKeyOfALevelHasUlpsOn) {
    const std::vector<DetectCase> cases = {
        {"one adapter key with ULPS on", {{L"{G}\\0000", true, 1}}, true},
        {"one adapter key with ULPS off", {{L"{G}\\0000", true, 0}}, false},
        {"no adapter keys", {{L"{G}\\0000", false, 1}}, false},
        // Same parent: only the first key holding both values is read.
        {"same parent, first off", {{L"{G}\\0000", true, 0}, {L"{G}\\0001", true, 1}}, false},
        {"same parent, first on", {{L"{G}\\0000", true, 1}, {L"{G}\\0001", true, 0}}, true},
        {"same parent, first without switch is passed over",
         {{L"{G}\\0000", true, kNoValue}, {L"{G}\\0001", true, 1}}, true},
        {"same parent, first switch without marker is passed over",
         {{L"{G}\\0000", false, 0}, {L"{G}\\0001", true, 1}}, true},
        // Different parents: each level stops on its own.
        {"different parents, second on", {{L"{G1}\\0000", true, 0}, {L"{G2}\\0000", true, 1}}, true},
        // The walk descends before it examines a key.
        {"nested key examined before its parent",
         {{L"{G}\\0000", true, 0}, {L"{G}\\0000\\Sub\\0000", true, 1}}, true},
        {"deep key", {{L"A\\B\\C\\D\\E\\F\\0000", true, 1}}, true},
        {"a value other than 1 is not on", {{L"{G}\\0000", true, 2}}, false},
    };
    for (const DetectCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchKey root(L"ulps-detect");
        BuildTree(root, c.tree);
        AdapterTable table;
        DetectUlps(table, root.Path(), kAdapterMarkerValueName);
        EXPECT_EQ(table.UlpsOriginallyEnabled, c.expectDetected ? 1 : 0);
        EXPECT_EQ(table.UlpsPendingDisable, c.expectDetected ? 1 : 0);
        // Detection reads only.
        for (const AdapterKeySpec& key : c.tree) EXPECT_EQ(StoredUlps(root, key.path), key.enableUlps);
    }
}

// The flags start as 1 and 0. The first detection finds ULPS off and the second finds no start
// key, and neither resets the flags, so detection can only raise them.
TEST(DetectUlpsTest, OnlyEverSetsTheFlags) {
    ScratchKey root(L"ulps-detect-again");
    BuildTree(root, {{L"{G}\\0000", true, 0}});
    AdapterTable table;
    table.UlpsOriginallyEnabled = 1;
    table.UlpsPendingDisable = 0;
    DetectUlps(table, root.Path(), kAdapterMarkerValueName);
    DetectUlps(table, root.Path(L"Absent"), kAdapterMarkerValueName);
    EXPECT_EQ(table.UlpsOriginallyEnabled, 1);
    EXPECT_EQ(table.UlpsPendingDisable, 0);
}

}  // namespace
