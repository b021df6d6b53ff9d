/*
 * Runs NvidiaBackend against the fake NVIDIA library and checks the fake's call journals. The
 * fixture resets the shared fake, gives it one GPU and registers its exports under "nvapi.dll", so
 * the backend reaches the fake only through the loader. Tests cover the start-up order and its
 * failure handling, the VBIOS text, how often the library's initialise and identifier lookups run,
 * and the read-before-write rule for controller bytes. They also cover the cooler-levels record
 * and temperature by GPU position.
 */
#include <gtest/gtest.h>

#include "gpu/nvidia/NvidiaBackend.h"
#include "gpu_fake_drivers.h"

namespace {

class NvidiaBackendTest : public ::testing::Test {
protected:
    // FakeNvApi::Instance is one global shared by every test, so it must be reset first; otherwise
    // journals, failing identifiers and GPU lists would carry over from the previous test.
    void SetUp() override
    {
        FakeNvApi::Reset();
        nv().gpus = {FakeNvApi::Handle(0)};
        loader.AddLibrary("nvapi.dll", FakeNvApi::Exports());
    }

    static FakeNvApi& nv() { return FakeNvApi::Instance(); }

    FakeLoader loader;
    // Declared after loader, so loader is already built when backend is built from it; swapping
    // the two declarations would hand the backend a loader that does not exist yet.
    NvidiaBackend backend{loader};
    AdapterTable table;
};

// A successful start-up with one GPU: the library's initialise, the enumeration, one display
// handle and its output id, then both VBIOS reads on gpu0, in that order.
const Journal kInitSequence = {
    "Initialize",
    "EnumPhysicalGPUs",
    "EnumNvidiaDisplayHandle 0",
    "GetAssociatedDisplayOutputId display0",
    "GetVbiosRevision gpu0",
    "GetVbiosOEMRevision gpu0",
};

TEST_F(NvidiaBackendTest, InitialisationSequenceAndVbiosText)
{
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    EXPECT_EQ(nv().calls, kInitSequence);
    // Built from the fake's defaults, vbiosRevision 0x70 and vbiosOemRevision 0x4, joined with a
    // dot.
    EXPECT_EQ(table.VbiosText, L"70.4");
    EXPECT_EQ(backend.State().gpuCount, 1u);
    EXPECT_EQ(backend.State().displayOutputId, 0x100u);
    EXPECT_EQ(nv().queries.front(), "QI 0x0150E828");
}

TEST_F(NvidiaBackendTest, VbiosTextIsUpperCaseHexWithoutLeadingZeros)
{
    // Upper-case hex with no padding: 0x8401C00 gives "8401C00" rather than "08401C00", zero gives
    // "0", and all 32 bits set give eight digits.
    EXPECT_EQ(FormatVbiosRevision(0x70, 0x4), L"70.4");
    EXPECT_EQ(FormatVbiosRevision(0x8401C00, 0xAB), L"8401C00.AB");
    EXPECT_EQ(FormatVbiosRevision(0, 0), L"0.0");
    EXPECT_EQ(FormatVbiosRevision(0xFFFFFFFF, 0x10), L"FFFFFFFF.10");
}

// Each step gets a fresh fake, loader and backend, because a backend resolves identifiers only
// once; a reused backend would keep what it looked up before the failure was set.
TEST_F(NvidiaBackendTest, AnyFailingStepFailsButAllStepsRun)
{
    for (uint32_t id : {kNvIdEnumPhysicalGPUs, kNvIdEnumNvidiaDisplayHandle, kNvIdGetAssociatedDisplayOutputId,
                        kNvIdGpuGetVbiosRevision, kNvIdGpuGetVbiosOEMRevision}) {
        FakeNvApi::Reset();
        nv().gpus = {FakeNvApi::Handle(0)};
        nv().failing[id] = kNvError;
        FakeLoader fresh;
        fresh.AddLibrary("nvapi.dll", FakeNvApi::Exports());
        NvidiaBackend other(fresh);
        // A marker, so the test can tell whether a failed start-up still wrote the VBIOS text.
        table.VbiosText = L"unchanged";
        EXPECT_FALSE(other.InitNvidiaBackend(table)) << std::hex << id;
        // Same functions in the same order (arguments differ after a failed step).
        Journal names;
        // Keeps only the function name, the text before the first space; for "Initialize", which
        // has no space, find gives npos and substr keeps the whole line.
        for (const auto& line : nv().calls) {
            names.push_back(line.substr(0, line.find(' ')));
        }
        const Journal expected = {"Initialize", "EnumPhysicalGPUs", "EnumNvidiaDisplayHandle",
                                  "GetAssociatedDisplayOutputId", "GetVbiosRevision", "GetVbiosOEMRevision"};
        EXPECT_EQ(names, expected) << std::hex << id;
        EXPECT_EQ(table.VbiosText, L"unchanged") << std::hex << id;
    }
}

TEST_F(NvidiaBackendTest, FailedLibraryInitialiseIsRetriedByTheNextCall)
{
    // With initialise failing, the five later steps each try it again and stop, which gives six
    // "Initialize" lines and no step calls.
    nv().failing[kNvIdInitialize] = kNvError;
    EXPECT_FALSE(backend.InitNvidiaBackend(table));
    // Each following function tries the initialise again and gives up with its status.
    EXPECT_EQ(nv().calls, Journal(6, "Initialize"));
}

TEST_F(NvidiaBackendTest, MissingLibraryOrExport)
{
    // A loader with no libraries: start-up fails, both readings come back empty, and the backend
    // records kNvLibraryNotFound.
    FakeLoader none;
    NvidiaBackend noLibrary(none);
    EXPECT_FALSE(noLibrary.InitNvidiaBackend(table));
    EXPECT_EQ(noLibrary.ReadGpuTemperatureText(0), L"");
    EXPECT_EQ(noLibrary.ReadFan1DutyText(), L"");
    EXPECT_EQ(noLibrary.State().lastNvStatus, kNvLibraryNotFound);

    FakeLoader noExport;
    // The library is found but exports nothing, so no function can be reached and the fake's
    // journal stays empty.
    noExport.AddLibrary("nvapi.dll", {});
    NvidiaBackend noQuery(noExport);
    EXPECT_FALSE(noQuery.InitNvidiaBackend(table));
    EXPECT_TRUE(nv().calls.empty());
}

TEST_F(NvidiaBackendTest, LibraryAlreadyInTheProcessIsNotLoadedAgain)
{
    // With the library marked as loaded, the backend finds it and stops there: the loads journal
    // has only the "find" line.
    loader.MarkLoaded("nvapi.dll");
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    EXPECT_EQ(loader.loads, (Journal{"find nvapi.dll"}));
}

TEST_F(NvidiaBackendTest, IdentifiersAreResolvedOnceAcrossInitialisations)
{
    // Six queries in total, one per identifier used by the start-up, made only on the first run.
    // The library is looked for and loaded once. Twelve calls means six per run, because the
    // second run calls initialise again.
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    EXPECT_EQ(nv().queries.size(), 6u);
    EXPECT_EQ(loader.loads, (Journal{"find nvapi.dll", "load nvapi.dll"}));
    // The second run calls the library's initialise again, then the five steps.
    EXPECT_EQ(nv().calls.size(), 12u);
}

TEST_F(NvidiaBackendTest, WriteIsAReadOfTheSameRegisterThenTheWrite)
{
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    nv().calls.clear();
    // Register 0x64 is preset to 1. Each write appears in the journal as a read of the same
    // register followed by the write, and this holds for 0x60 too, which was not preset.
    nv().registers[FakeNvApi::Handle(0)][0x64] = 1;
    EXPECT_EQ(backend.WriteControllerByte(FakeNvApi::Handle(0), 0x64, 0), kNvOk);
    EXPECT_EQ(backend.WriteControllerByte(FakeNvApi::Handle(0), 0x60, 200), kNvOk);
    const Journal expected = {"I2C read gpu0 0x64", "I2C write gpu0 0x64 0", "I2C read gpu0 0x60",
                              "I2C write gpu0 0x60 200"};
    EXPECT_EQ(nv().calls, expected);
    EXPECT_EQ(backend.ReadControllerByte(FakeNvApi::Handle(0), 0x60), 200);
}

TEST_F(NvidiaBackendTest, FailedTransfersReadZeroAndKeepTheirStatus)
{
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    // The register holds 55, but a failed read returns 0 and leaves kNvError as the last status.
    // The write that follows still runs its own failing read and then reaches the register.
    nv().registers[FakeNvApi::Handle(0)][0x02] = 55;
    nv().failing[kNvIdI2cRead] = kNvError;
    EXPECT_EQ(backend.ReadControllerByte(FakeNvApi::Handle(0), 0x02), 0);
    EXPECT_EQ(backend.State().lastNvStatus, kNvError);
    // The write still goes out after a failed read; its own status is returned.
    EXPECT_EQ(backend.WriteControllerByte(FakeNvApi::Handle(0), 0x60, 9), kNvOk);
    EXPECT_EQ(nv().registers[FakeNvApi::Handle(0)][0x60], 9);
}

TEST_F(NvidiaBackendTest, MissingFunctionsGiveEmptyReadingsAndSkipWrites)
{
    // These five identifiers are not among the start-up steps, so start-up still succeeds.
    // Readings come back empty or zero, writes return kNvNoImplementation, and none of them
    // reaches the fake.
    for (uint32_t id : {kNvIdGpuGetThermalSettings, kNvIdGpuGetCoolerSettings, kNvIdGpuSetCoolerLevels, kNvIdI2cRead,
                        kNvIdI2cWrite}) {
        nv().missing.insert(id);
    }
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    nv().calls.clear();
    const NvPhysicalGpuHandle gpu = FakeNvApi::Handle(0);
    EXPECT_EQ(backend.ReadGpuTemperatureText(0), L"");
    EXPECT_EQ(backend.ReadFan1DutyText(), L"");
    EXPECT_EQ(backend.ReadControllerByte(gpu, 0x02), 0);
    EXPECT_EQ(backend.SetFan1Duty(gpu, 50), kNvNoImplementation);
    EXPECT_EQ(backend.WriteControllerByte(gpu, 0x64, 1), kNvNoImplementation);
    EXPECT_TRUE(nv().calls.empty());
}

TEST_F(NvidiaBackendTest, CoolerLevelsRecordForFixedAndAutomatic)
{
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    // A fixed duty of 45 puts level 45 and policy 1 in the record's first entry. Automatic puts
    // level 0 and policy 0x20 there. The other nineteen entries stay zero. When the setter fails,
    // its status is both returned and kept as the last status.
    backend.SetFan1Duty(FakeNvApi::Handle(0), 45);
    EXPECT_EQ(nv().lastCoolerArgument, 7u);
    EXPECT_EQ(nv().lastLevels.cooler[0].level, 45u);
    EXPECT_EQ(nv().lastLevels.cooler[0].policy, 1u);
    backend.SetFan1Automatic(FakeNvApi::Handle(0));
    EXPECT_EQ(nv().lastLevels.cooler[0].level, 0u);
    EXPECT_EQ(nv().lastLevels.cooler[0].policy, 0x20u);
    for (size_t i = 1; i < 20; ++i) {
        EXPECT_EQ(nv().lastLevels.cooler[i].level, 0u);
        EXPECT_EQ(nv().lastLevels.cooler[i].policy, 0u);
    }
    nv().failing[kNvIdGpuSetCoolerLevels] = kNvError;
    EXPECT_EQ(backend.SetFan1Duty(FakeNvApi::Handle(0), 45), kNvError);
    EXPECT_EQ(backend.State().lastNvStatus, kNvError);
}

TEST_F(NvidiaBackendTest, CoolerReadingGivesLevelAndPolicyOfTheFirstGpu)
{
    // Only the first GPU is read, even when two are enumerated. After a failure the text is empty
    // and both the level and the policy are zero.
    nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    nv().coolerLevel = 62;
    nv().coolerPolicy = 1;
    const NvCoolerReading reading = backend.ReadCoolerSettings();
    EXPECT_EQ(reading.status, kNvOk);
    EXPECT_EQ(reading.level, 62);
    EXPECT_EQ(reading.policy, 1);
    EXPECT_EQ(backend.ReadFan1DutyText(), L"62");
    EXPECT_EQ(nv().calls.back(), "GetCoolerSettings gpu0 0");

    nv().failing[kNvIdGpuGetCoolerSettings] = kNvError;
    EXPECT_EQ(backend.ReadFan1DutyText(), L"");
    const NvCoolerReading failed = backend.ReadCoolerSettings();
    EXPECT_EQ(failed.level, 0);
    EXPECT_EQ(failed.policy, 0);
}

TEST_F(NvidiaBackendTest, TemperatureByGpuPosition)
{
    // The index is a position in the enumeration. Positions 2 and -1 lie outside the two GPUs, so
    // they give empty text without calling the library, and HandleAt(2) gives nullptr.
    nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
    nv().temperature[FakeNvApi::Handle(0)] = 48;
    nv().temperature[FakeNvApi::Handle(1)] = 71;
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    nv().calls.clear();
    EXPECT_EQ(backend.ReadGpuTemperatureText(0), L"48");
    EXPECT_EQ(backend.ReadGpuTemperatureText(1), L"71");
    EXPECT_EQ(backend.ReadGpuTemperatureText(2), L"");  // beyond the enumeration: no call
    EXPECT_EQ(backend.ReadGpuTemperatureText(-1), L"");
    EXPECT_EQ(nv().calls, (Journal{"GetThermalSettings gpu0 0", "GetThermalSettings gpu1 0"}));
    EXPECT_EQ(backend.HandleAt(1), FakeNvApi::Handle(1));
    EXPECT_EQ(backend.HandleAt(2), nullptr);
}

} // namespace
