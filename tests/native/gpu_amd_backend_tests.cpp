/*
 * Exercises AmdBackend against a fake display library served by a fake loader. Each test sets the
 * fake's adapters and status codes, runs InitAmdBackend into an AdapterTable, and then checks the
 * journal of library calls, the backend's State and the table. The fixture resets the fake
 * singleton before every test and counts runs of the crossfire hook handed to the backend. A
 * separate death test checks that blocks from AdlAllocate survive the program's static
 * destructors.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "gpu/amd/AmdBackend.h"
#include "gpu_fake_drivers.h"

namespace {

class AmdBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake is one process-wide instance, so without this reset the calls and settings of
        // an earlier test would carry over. The default is a single active adapter at index 0.
        FakeAdl::Reset();
        adl().adapters = {{0, 1002, 1, true}};
        loader.AddLibrary("atiadlxx.dll", FakeAdl::Exports());
    }

    static FakeAdl& adl() { return FakeAdl::Instance(); }

    FakeLoader loader;
    int crossfireHookRuns = 0;
    // The hook only counts its runs, so tests can tell whether the crossfire low-power path was
    // taken.
    AmdBackend backend{loader, [this](AdapterTable&) { ++crossfireHookRuns; }};
    AdapterTable table;
};

TEST_F(AmdBackendTest, InitialisationCallsTheLibraryInOrder)
{
    adl().adapters = {{0, 1002, 1, false}, {1, 1002, 1, false}, {2, 1002, 2, true}, {3, 1002, 2, false}};
    // Index 2 is the first active adapter, so activity is queried for 0, 1 and 2 and then stops.
    // The BIOS and crossfire questions go to adapter 2 alone, and the hook does not run.
    ASSERT_TRUE(backend.InitAmdBackend(table));
    const Journal expected = {
        "Create 1",        "NumberOfAdapters", "AdapterInfo 6288", "Active 0",      "Active 1",
        "Active 2",        "VideoBiosInfo 2",  "CrossfireCaps 2",  "CrossfireGet 2 list",
    };
    EXPECT_EQ(adl().calls, expected);
    EXPECT_EQ(backend.State().activeAdapterIndex, 2);
    EXPECT_EQ(backend.State().adlAdapterCount, 4);
    EXPECT_EQ(table.VbiosText, L"113-C0000100-101");
    EXPECT_EQ(crossfireHookRuns, 0);
}

struct ActiveCase {
    const char* name;
    std::vector<FakeAdlAdapter> adapters;
    int32_t active;
};

TEST_F(AmdBackendTest, ActiveAdapterIsTheFirstActiveAmdOne)
{
    // Being active is not enough: an active adapter of the foreign vendor 4318 is passed over.
    // With no active adapter of the right vendor, or no adapters at all, the index is -1, yet
    // initialisation still succeeds.
    const ActiveCase cases[] = {
        {"first inactive, second active", {{0, 1002, 1, false}, {5, 1002, 2, true}}, 5},
        {"active foreign vendor passed over", {{0, 4318, 1, true}, {1, 1002, 2, true}}, 1},
        {"none active", {{0, 1002, 1, false}, {1, 1002, 1, false}}, -1},
        {"no adapters", {}, -1},
    };
    for (const auto& c : cases) {
        adl().adapters = c.adapters;
        EXPECT_TRUE(backend.InitAmdBackend(table)) << c.name;
        EXPECT_EQ(backend.State().activeAdapterIndex, c.active) << c.name;
    }
}

TEST_F(AmdBackendTest, FallsBackToTheSecondLibraryName)
{
    FakeLoader onlySecond;
    onlySecond.AddLibrary("atiadlxy.dll", FakeAdl::Exports());
    AmdBackend other(onlySecond, nullptr);
    EXPECT_TRUE(other.InitAmdBackend(table));
    // The loader is asked for the first name before the fallback, so both names appear in the load
    // journal in that order.
    EXPECT_EQ(onlySecond.loads, (Journal{"load atiadlxx.dll", "load atiadlxy.dll"}));
    EXPECT_NE(other.State().adlModule, nullptr);
}

TEST_F(AmdBackendTest, InitialisationFailures)
{
    FakeLoader none;
    AmdBackend noLibrary(none, nullptr);
    EXPECT_FALSE(noLibrary.InitAmdBackend(table));
    EXPECT_EQ(noLibrary.State().adlModule, nullptr);

    // Each of the five entry points the initialisation needs.
    for (const char* name : {kAdlMainControlCreate, kAdlAdapterNumberOfAdaptersGet, kAdlAdapterAdapterInfoGet,
                             kAdlAdapterActiveGet, kAdlAdapterVideoBiosInfoGet}) {
        FakeAdl::Reset();
        FakeLoader partial;
        partial.AddLibrary("atiadlxx.dll", FakeAdl::Exports());
        partial.RemoveExport("atiadlxx.dll", name);
        AmdBackend incomplete(partial, nullptr);
        EXPECT_FALSE(incomplete.InitAmdBackend(table)) << name;
        EXPECT_TRUE(adl().calls.empty()) << name;
    }
}

TEST_F(AmdBackendTest, FailedContextOrCountFailsButTheSequenceRunsOn)
{
    // A failed context creation makes the result false, but the steps carry on: crossfire is still
    // queried for adapter 0, and the old BIOS text is replaced.
    adl().createStatus = kAdlError;
    table.VbiosText = L"old";
    EXPECT_FALSE(backend.InitAmdBackend(table));
    EXPECT_EQ(adl().calls.back(), "CrossfireGet 0 list");
    EXPECT_EQ(table.VbiosText, L"113-C0000100-101");

    adl().createStatus = kAdlOk;
    // A failing adapter count also fails initialisation, and the active index then reads 0 rather
    // than the -1 given for an empty list.
    adl().countStatus = kAdlError;
    EXPECT_FALSE(backend.InitAmdBackend(table));
    EXPECT_EQ(backend.State().activeAdapterIndex, 0);
}

TEST_F(AmdBackendTest, LowPowerDetectionOnlyForAnActiveCrossfirePair)
{
    const struct {
        int32_t supported, state;
        int runs;
    } cases[] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& c : cases) {
        crossfireHookRuns = 0;
        adl().crossfireSupported = c.supported;
        adl().crossfireState = c.state;
        backend.InitAmdBackend(table);
        EXPECT_EQ(crossfireHookRuns, c.runs) << c.supported << c.state;
    }
    FakeLoader noCrossfire;
    noCrossfire.AddLibrary("atiadlxx.dll", FakeAdl::Exports());
    // Without the crossfire query entry point, the hook never runs and initialisation still
    // succeeds.
    noCrossfire.RemoveExport("atiadlxx.dll", kAdlAdapterCrossfireGet);
    crossfireHookRuns = 0;
    AmdBackend other(noCrossfire, [this](AdapterTable&) { ++crossfireHookRuns; });
    EXPECT_TRUE(other.InitAmdBackend(table));
    EXPECT_EQ(crossfireHookRuns, 0);
}

TEST_F(AmdBackendTest, CombinationListFromTheAllocatorIsPassedOnAndStaysValid)
{
    backend.InitAmdBackend(table);
    ASSERT_NE(adl().handedOutList, nullptr);
    EXPECT_EQ(adl().calls.back(), "CrossfireGet 0 list");
    // The library may keep using the block it obtained: it must still be ours to touch.
    static_cast<AdlCrossfireComb*>(adl().handedOutList)->iNumLinkAdapter = 2;
    EXPECT_EQ(AdlAllocate(-1), nullptr);
}

// The library is never unloaded and runs its own clean-up after the program's
// static destructors, so what it obtained through the allocator must survive
// them. A fresh process (nothing allocated before) registers an exit handler
// first, so it runs after any destructor the allocator's first call sets up;
// touching a block freed by such a destructor aborts under the sanitizer.
unsigned char* g_blockTouchedAtExit = nullptr;

// Exits with code 3 when the marker byte has changed, which makes the ExitedWithCode(0) check
// below fail. Otherwise it writes the byte again, and that write into a freed block would be
// stopped by the sanitizer.
void TouchBlockAtExit()
{
    volatile unsigned char* block = g_blockTouchedAtExit;
    if (block[0] != 0x5A) {
        std::_Exit(3);
    }
    block[0] = 0xA5;
}

TEST(AdlAllocatorDeathTest, BlocksOutliveTheProgramsStaticDestructors)
{
    // The threadsafe style re-runs the test binary for the child, which gives the fresh process
    // that the comment above depends on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(TouchBlockAtExit);
            g_blockTouchedAtExit = static_cast<unsigned char*>(AdlAllocate(16));
            g_blockTouchedAtExit[0] = 0x5A;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(AmdBackendTest, InitialisingTwiceKeepsTheSecondState)
{
    ASSERT_TRUE(backend.InitAmdBackend(table));
    adl().adapters = {{0, 1002, 1, false}, {7, 1002, 2, true}};
    adl().biosPartNumber = "113-SECOND";
    ASSERT_TRUE(backend.InitAmdBackend(table));
    EXPECT_EQ(backend.State().activeAdapterIndex, 7);
    EXPECT_EQ(backend.State().adlAdapterCount, 2);
    EXPECT_EQ(table.VbiosText, L"113-SECOND");
    // Each initialisation loads the library again, and the second run's adapters and BIOS text
    // replace those of the first.
    EXPECT_EQ(loader.loads, (Journal{"load atiadlxx.dll", "load atiadlxx.dll"}));
}

TEST_F(AmdBackendTest, TemperatureText)
{
    ASSERT_TRUE(backend.InitAmdBackend(table));
    // Readings arrive in thousandths of a degree and are truncated toward zero: 45500 gives 45,
    // 70999 gives 70, -500 gives 0 and -1500 gives -1.
    const std::pair<int32_t, const wchar_t*> cases[] = {
        {45500, L"45"}, {-500, L"0"}, {70999, L"70"}, {-1500, L"-1"}, {0, L"0"}};
    for (const auto& c : cases) {
        adl().temperatureMilli = c.first;
        EXPECT_EQ(backend.ReadGpuTemperatureText(), c.second) << c.first;
    }
    // A failed reading gives empty text, but the request for adapter 0 is still made.
    adl().temperatureStatus = kAdlError;
    EXPECT_EQ(backend.ReadGpuTemperatureText(), L"");
    EXPECT_EQ(adl().calls.back(), "Temperature 0 0");
}

TEST_F(AmdBackendTest, TemperatureValueOfAFailingAdapterIsNoReading)
{
    adl().adapters = {{0, 1002, 1, true}, {1, 1002, 2, false}};
    ASSERT_TRUE(backend.InitAmdBackend(table));
    adl().temperatureMilli = 61000;
    EXPECT_EQ(backend.ReadGpuTemperatureValue(1), 61);
    EXPECT_EQ(backend.ReadGpuTemperatureValue(9), std::nullopt);  // the library refuses index 9
    adl().temperatureMilli = 0;
    EXPECT_EQ(backend.ReadGpuTemperatureValue(1), 0);  // a real 0 stays a reading
}

TEST_F(AmdBackendTest, FanOneReadAndWrites)
{
    ASSERT_TRUE(backend.InitAmdBackend(table));
    adl().calls.clear();
    adl().fanSpeed = 57;
    EXPECT_EQ(backend.ReadFan1DutyText(), L"57");
    // When the fake reports an untouched speed, the text is "0". Every read sends an info query
    // before the get, as the journal shows.
    adl().fanSpeedUntouched = true;
    EXPECT_EQ(backend.ReadFan1DutyText(), L"0");
    backend.SetFan1Duty(0, 64);
    backend.SetFan1Automatic(0);
    const Journal expected = {"FanSpeedInfo 0 0", "FanSpeedGet 0 0",      "FanSpeedInfo 0 0",
                              "FanSpeedGet 0 0",  "FanSpeedSet 0 0 64", "FanSpeedToDefault 0 0"};
    EXPECT_EQ(adl().calls, expected);
    EXPECT_EQ(adl().lastSpeedSet.iSize, 0);
}

TEST_F(AmdBackendTest, ControllerTransfers)
{
    ASSERT_TRUE(backend.InitAmdBackend(table));
    adl().calls.clear();
    backend.WriteControllerByte(0, 0x60, 200);  // above 127: an unsigned byte both ways
    EXPECT_EQ(backend.ReadControllerByte(0, 0x60), 200);
    EXPECT_EQ(adl().calls, (Journal{"I2C write 0 0x60 200", "I2C read 0 0x60"}));

    // A failing transfer reads 0, not whatever the previous transfer left.
    adl().controllerPresent = false;
    EXPECT_EQ(backend.ReadControllerByte(0, 0x60), 0);
}

TEST_F(AmdBackendTest, MissingEntryPointsMakeOnlyThatOperationDoNothing)
{
    // With these seven entry points removed, initialisation still works, and each operation that
    // needs one of them returns its empty or zero result without calling anything.
    for (const char* name : {kAdlOverdrive5TemperatureGet, kAdlOverdrive5FanSpeedGet, kAdlOverdrive5FanSpeedInfoGet,
                             kAdlOverdrive5FanSpeedSet, kAdlOverdrive5FanSpeedToDefaultSet,
                             kAdlDisplayWriteAndReadI2c, kAdlMainControlDestroy}) {
        loader.RemoveExport("atiadlxx.dll", name);
    }
    ASSERT_TRUE(backend.InitAmdBackend(table));
    adl().calls.clear();
    EXPECT_EQ(backend.ReadGpuTemperatureText(), L"");
    EXPECT_EQ(backend.ReadGpuTemperatureValue(0), std::nullopt);
    EXPECT_EQ(backend.ReadFan1DutyText(), L"");
    EXPECT_EQ(backend.ReadFan1Duty(), 0);
    EXPECT_EQ(backend.ReadControllerByte(0, 0x02), 0);
    backend.SetFan1Duty(0, 50);
    backend.SetFan1Automatic(0);
    backend.WriteControllerByte(0, 0x64, 1);
    backend.ShutdownAmdBackend();
    EXPECT_TRUE(adl().calls.empty());
}

TEST_F(AmdBackendTest, OperationsBeforeInitialisationDoNothing)
{
    // Before initialisation there is no library, so reads give their empty results and shutdown
    // calls nothing.
    EXPECT_EQ(backend.ReadGpuTemperatureText(), L"");
    EXPECT_EQ(backend.ReadControllerByte(0, 0x02), 0);
    backend.ShutdownAmdBackend();
    EXPECT_TRUE(adl().calls.empty());
}

TEST_F(AmdBackendTest, OneWriteTargetPerPhysicalCardActiveFirst)
{
    // Two cards, each listed twice (same bus); the second card drives the display.
    adl().adapters = {{0, 1002, 3, false}, {1, 1002, 3, false}, {2, 1002, 7, true}, {3, 1002, 7, false},
                      {4, 4318, 9, false}};
    ASSERT_TRUE(backend.InitAmdBackend(table));
    // Adapters 0 and 1 share a bus, as do 2 and 3, and adapter 4 belongs to the foreign vendor.
    // One index per card remains: the active card's comes first, then the rest follow in list
    // order.
    EXPECT_EQ(backend.State().cardAdapterIndex, (std::vector<int32_t>{2, 0}));
}

TEST_F(AmdBackendTest, ShutdownDestroysTheContext)
{
    ASSERT_TRUE(backend.InitAmdBackend(table));
    backend.ShutdownAmdBackend();
    // Shutdown ends by destroying the context.
    EXPECT_EQ(adl().calls.back(), "Destroy");
}

} // namespace
