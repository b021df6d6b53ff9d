/*
 * Drives the ULPS sequence of detecting, switching off before an apply and restoring on exit
 * against scratch registry keys. A scratch work directory holds copies of the fake device tool,
 * and each run of the tool adds a journal line. The fixture points UlpsLocations at the scratch
 * adapter key and the scratch program key. The tests then compare the stored EnableUlps values,
 * the table's two flags and the tool's journal.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "tests/win32/ulps/UlpsTestSupport.h"

namespace {

// Two marked adapter keys under different parents, each with ULPS switched on.
const std::vector<AdapterKeySpec> kCrossFirePair = {
    {L"{GUID-A}\\0000", true, 1},
    {L"{GUID-B}\\0000", true, 1},
};

class UlpsSequenceTest : public ::testing::Test {
protected:
    UlpsSequenceTest() {
        where.adapterKeyPath = video.Path();
        where.programKeyPath = work.ProgramKeyPath();
    }
    void ExpectStored(int expected) {
        for (const AdapterKeySpec& key : kCrossFirePair) EXPECT_EQ(StoredUlps(video, key.path), expected);
    }
    // The fake tool writes its file name, a bar, then its arguments. The device id given as 6798
    // appears as the *DEV_6798* pattern.
    std::string Restart() const { return ExpectedToolName() + "|restart *DEV_6798*"; }

    ScratchKey video{L"ulps-video"};
    ScratchWorkDir work{L"ulps-sequence", {L"devcon64.exe", L"devcon86.exe"}};
    UlpsLocations where;
    AdapterTable table;
};

TEST_F(UlpsSequenceTest, DetectDisableRestoreRoundTrip) {
    BuildTree(video, kCrossFirePair);
    table.vendorName = L"AMD";
    DetectUlps(table, where.adapterKeyPath, where.markerValueName);
    ASSERT_EQ(table.UlpsPendingDisable, 1);

    // Measured on the steady clock with a little slack: Wine's tick count lags under
    // load, and a sleep may end a hair early by the timer's granularity.
    const auto start = std::chrono::steady_clock::now();
    DisableUlpsForApply(table, L"6798", where);
    // This is a lower bound of two seconds less 20 ms of slack, which shows the call waited before
    // returning.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1980));
    EXPECT_EQ(table.UlpsPendingDisable, 0);
    EXPECT_EQ(table.UlpsOriginallyEnabled, 1);
    ExpectStored(0);
    EXPECT_EQ(work.Journal(), std::vector<std::string>{Restart()});

    // Later Applies do nothing more.
    DisableUlpsForApply(table, L"6798", where);
    // UlpsPendingDisable is now 0, so the call neither writes nor runs the tool, and the journal
    // keeps one line.
    EXPECT_EQ(work.Journal().size(), 1u);

    // Restoring writes 1 back to both keys and restarts the device again, giving a second
    // identical journal line.
    RestoreUlpsOnExit(table, true, L"6798", where);
    ExpectStored(1);
    EXPECT_EQ(work.Journal(), (std::vector<std::string>{Restart(), Restart()}));
}

// With both keys off, detection raises neither flag, so the disable and restore steps have nothing
// to act on.
TEST_F(UlpsSequenceTest, UlpsOffAtStartIsNeverTouched) {
    const std::vector<AdapterKeySpec> off = {{L"{GUID-A}\\0000", true, 0}, {L"{GUID-B}\\0000", true, 0}};
    BuildTree(video, off);
    table.vendorName = L"AMD";
    DetectUlps(table, where.adapterKeyPath, where.markerValueName);
    DisableUlpsForApply(table, L"6798", where);
    RestoreUlpsOnExit(table, true, L"6798", where);
    EXPECT_EQ(table.UlpsOriginallyEnabled, 0);
    EXPECT_EQ(table.UlpsPendingDisable, 0);
    ExpectStored(0);
    EXPECT_TRUE(work.Journal().empty());
}

// A restore needs all four conditions: the card is supported, the vendor is AMD, ULPS was
// originally on, and the disable is no longer pending. Each case breaks one of them.
TEST_F(UlpsSequenceTest, RestoreRunsOnlyForAChangedSettingOnASupportedAmdCard) {
    const struct {
        const char* name;
        bool supported;
        const wchar_t* vendor;
        int original;
        int pending;
        bool restores;
    } cases[] = {
        {"changed on a supported AMD card", true, L"AMD", 1, 0, true},
        {"not supported", false, L"AMD", 1, 0, false},
        {"NVIDIA", true, L"NVIDIA", 1, 0, false},
        {"still pending: never switched off", true, L"AMD", 1, 1, false},
        {"never on", true, L"AMD", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilding the tree resets both values to 0, and deleting the journal clears the
        // previous case's restart, so each case starts from the same state.
        BuildTree(video, {{L"{GUID-A}\\0000", true, 0}, {L"{GUID-B}\\0000", true, 0}});
        DeleteFileW((work.Dir() + L"\\journal.txt").c_str());
        table.vendorName = c.vendor;
        table.UlpsOriginallyEnabled = c.original;
        table.UlpsPendingDisable = c.pending;
        RestoreUlpsOnExit(table, c.supported, L"6798", where);
        ExpectStored(c.restores ? 1 : 0);
        EXPECT_EQ(work.Journal().size(), c.restores ? 1u : 0u);
        // Restoring leaves both flags as they were set.
        EXPECT_EQ(table.UlpsOriginallyEnabled, c.original);
        EXPECT_EQ(table.UlpsPendingDisable, c.pending);
    }
}

}  // namespace
