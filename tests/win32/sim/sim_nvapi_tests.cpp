// The simulated NVIDIA library as the NVIDIA back-end meets it: every interface
// through nvapi_QueryInterface, record versions, several GPUs, faults, journal.
#include <functional>

#include "SimTestSupport.h"
#include "gpu/fancontroller/ControllerRegisters.h"
#include "gpu/nvidia/NvApiDefs.h"

namespace simtest {
namespace {

// Each interface is reached the way the back-end reaches it: by looking up nvapi_QueryInterface
// and asking it for an id. Each lookup is a call of its own and writes a QueryInterface line to
// the journal.
struct NvApi {
    NvApi() : lib(L"nvapi.dll") {}
    Library lib;
    void* Query(uint32_t id) const
    {
        // The export is looked up again on every call. If the library did not load, or the export
        // is absent, Query returns null instead of calling through it.
        const auto query = lib.Get<NvQueryInterfaceFn>(kNvApiQueryInterfaceName);
        return query ? query(id) : nullptr;
    }
    template <typename Fn>
    Fn Get(uint32_t id) const
    {
        // An interface the library does not give comes back as a null function pointer. Tests that
        // expect a missing interface therefore check Query and never call what it returns.
        return reinterpret_cast<Fn>(Query(id));
    }

    // reg is taken by value so that FanControllerI2cRecord can point at a local copy. The record
    // carries the fixed fan-controller fields the journal later shows, such as address 0x5C, port
    // 1 and speed 35.
    int32_t Read(NvPhysicalGpuHandle gpu, uint8_t reg, uint8_t* value) const
    {
        NvI2cRecord r = FanControllerI2cRecord(&reg, value);
        // The third argument must be 1. The journal records it as flag, and 0, 2 or a null pointer
        // are refused with bad-argument.
        uint32_t one = 1;
        return Get<NvI2cReadFn>(kNvIdI2cRead)(gpu, &r, &one);
    }
    int32_t Write(NvPhysicalGpuHandle gpu, uint8_t reg, uint8_t value) const
    {
        NvI2cRecord r = FanControllerI2cRecord(&reg, &value);
        uint32_t one = 1;
        return Get<NvI2cWriteFn>(kNvIdI2cWrite)(gpu, &r, &one);
    }
    // Initialises the library and gives the first GPU's handle.
    NvPhysicalGpuHandle FirstGpu() const
    {
        // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a value. On
        // failure gpus[0] stays null, which callers catch with ASSERT_NE.
        EXPECT_EQ(Get<NvInitializeFn>(kNvIdInitialize)(), kNvOk);
        NvPhysicalGpuHandle gpus[kNvMaxPhysicalGpus] = {};
        uint32_t count = 0;
        EXPECT_EQ(Get<NvEnumPhysicalGPUsFn>(kNvIdEnumPhysicalGPUs)(gpus, &count), kNvOk);
        return gpus[0];
    }
    NvCoolerEntry Cooler(NvPhysicalGpuHandle gpu) const
    {
        // The record is zeroed, so its version must be set by hand. A wrong version word is
        // refused with bad-version before any cooler data is filled in.
        NvCoolerSettingsRecord s{};
        s.version = kNvCoolerSettingsVersion;
        EXPECT_EQ(Get<NvGpuGetCoolerSettingsFn>(kNvIdGpuGetCoolerSettings)(gpu, 0, &s), kNvOk);
        // Only the first cooler entry is returned. Every scenario here has a single fan.
        return s.cooler[0];
    }
    int32_t SetCooler(NvPhysicalGpuHandle gpu, uint32_t level, uint32_t policy) const
    {
        NvCoolerLevelsRecord l{};
        l.version = kNvCoolerLevelsVersion;
        // The level and policy travel in entry 0, while the cooler argument is a fixed constant
        // that the journal shows as cooler=7. Passing 0 or 1 there is refused with bad-index.
        l.cooler[0] = {level, policy};
        return Get<NvGpuSetCoolerLevelsFn>(kNvIdGpuSetCoolerLevels)(gpu, kNvCoolerLevelsCoolerArgument, &l);
    }
};

using NvApiLibraryTest = SimMachineTest;

// The middle card is not counted, so enumeration yields two GPUs: card0 becomes gpus[0] and card2
// becomes gpus[1], as the temperatures below show. card2 sets display = 0, so only one display
// handle exists.
const char* const kTwoGpus =
    "[card0]\nid = 10DE_13C0_3170_7E3A\nvbios_revision = 0x70\nvbios_oem_revision = 0x4\ngpu_temp = 71.9\n"
    "display_output_id = 0x400\n"
    "[card1]\nid = 1002_67DF\n"
    "[card2]\nid = 10DE_1B80\ngpu_temp = 40\ndisplay = 0\n";

TEST_F(NvApiLibraryTest, InitialisationEnumeratesGpusDisplayAndRevisions)
{
    WriteScenario(kTwoGpus);
    NvApi nv;
    ASSERT_TRUE(nv.lib);
    ASSERT_EQ(nv.Get<NvInitializeFn>(kNvIdInitialize)(), kNvOk);
    NvPhysicalGpuHandle gpus[kNvMaxPhysicalGpus] = {};
    uint32_t count = 0;
    ASSERT_EQ(nv.Get<NvEnumPhysicalGPUsFn>(kNvIdEnumPhysicalGPUs)(gpus, &count), kNvOk);
    ASSERT_EQ(count, 2u);
    EXPECT_NE(gpus[0], nullptr);
    EXPECT_NE(gpus[0], gpus[1]);
    NvDisplayHandle display = nullptr;
    ASSERT_EQ(nv.Get<NvEnumNvidiaDisplayHandleFn>(kNvIdEnumNvidiaDisplayHandle)(0, &display), kNvOk);
    // Index 1 ends the enumeration because the second GPU drives no display. The journal records
    // this as status -7, reason bad-index.
    EXPECT_EQ(nv.Get<NvEnumNvidiaDisplayHandleFn>(kNvIdEnumNvidiaDisplayHandle)(1, &display), kNvEndEnumeration)
        << "the second GPU drives no display";
    uint32_t output = 0;
    // The output id comes straight from display_output_id in the card0 section.
    ASSERT_EQ(nv.Get<NvGetAssociatedDisplayOutputIdFn>(kNvIdGetAssociatedDisplayOutputId)(display, &output), kNvOk);
    EXPECT_EQ(output, 0x400u);
    uint32_t revision = 0;
    uint32_t oem = 0;
    ASSERT_EQ(nv.Get<NvGpuGetVbiosRevisionFn>(kNvIdGpuGetVbiosRevision)(gpus[0], &revision), kNvOk);
    ASSERT_EQ(nv.Get<NvGpuGetVbiosOEMRevisionFn>(kNvIdGpuGetVbiosOEMRevision)(gpus[0], &oem), kNvOk);
    EXPECT_EQ(revision, 0x70u);
    EXPECT_EQ(oem, 0x4u);

    // Each GPU has its own temperature, fan 1 and controller.
    NvThermalSettingsRecord thermal{};
    thermal.version = kNvThermalSettingsVersion;
    const auto getThermal = nv.Get<NvGpuGetThermalSettingsFn>(kNvIdGpuGetThermalSettings);
    // gpu_temp 71.9 is reported as 71, which shows that the value is truncated, not rounded.
    ASSERT_EQ(getThermal(gpus[0], 0, &thermal), kNvOk);
    EXPECT_EQ(thermal.sensor[0].currentTemp, 71);
    ASSERT_EQ(getThermal(gpus[1], 0, &thermal), kNvOk);
    EXPECT_EQ(thermal.sensor[0].currentTemp, 40);
    // The write goes to the second GPU only, to show that each GPU has its own controller
    // registers.
    ASSERT_EQ(nv.Write(gpus[1], kRegFan2Mode, 0), kNvOk);
    uint8_t mode0 = 0;
    // The seeds are the opposite of the expected results, so a read that leaves its buffer
    // untouched cannot pass.
    uint8_t mode1 = 1;
    ASSERT_EQ(nv.Read(gpus[0], kRegFan2Mode, &mode0), kNvOk);
    ASSERT_EQ(nv.Read(gpus[1], kRegFan2Mode, &mode1), kNvOk);
    EXPECT_EQ(mode0, 1);
    EXPECT_EQ(mode1, 0);

    // Get queries the interface before every call. QueryInterface lines are dropped so the list
    // holds only the calls themselves.
    const std::vector<std::string> calls = [&] {
        std::vector<std::string> out;
        for (const std::string& line : JournalOf("nvapi")) {
            if (line.find("nvapi_QueryInterface") == std::string::npos) {
                out.push_back(line);
            }
        }
        return out;
    }();
    const std::vector<std::string> expected = {
        "nvapi load status=0",
        "nvapi NvAPI_Initialize status=0",
        "nvapi NvAPI_EnumPhysicalGPUs status=0 count=2",
        "nvapi NvAPI_EnumNvidiaDisplayHandle index=0 status=0 display=0",
        "nvapi NvAPI_EnumNvidiaDisplayHandle index=1 status=-7 reason=bad-index",
        "nvapi NvAPI_GetAssociatedDisplayOutputId display=0 status=0 output=0x400",
        "nvapi NvAPI_GPU_GetVbiosRevision gpu=0 status=0 revision=0x70",
        "nvapi NvAPI_GPU_GetVbiosOEMRevision gpu=0 status=0 revision=0x04",
        "nvapi NvAPI_GPU_GetThermalSettings gpu=0 sensor=0 version=0x00020044 status=0 count=1 temperature=71",
        "nvapi NvAPI_GPU_GetThermalSettings gpu=1 sensor=0 version=0x00020044 status=0 count=1 temperature=40",
        "nvapi NvAPI_I2CWrite gpu=1 version=0x0003002C mask=0 ddc=0 address=0x5C port=1 portset=1 regsize=1 register=0x64 "
        "datasize=1 speed=35 khz=0 flag=1 data=0x00 status=0",
        "nvapi NvAPI_I2CRead gpu=0 version=0x0003002C mask=0 ddc=0 address=0x5C port=1 portset=1 regsize=1 register=0x64 "
        "datasize=1 speed=35 khz=0 flag=1 status=0 data=0x01",
        "nvapi NvAPI_I2CRead gpu=1 version=0x0003002C mask=0 ddc=0 address=0x5C port=1 portset=1 regsize=1 register=0x64 "
        "datasize=1 speed=35 khz=0 flag=1 status=0 data=0x00",
    };
    // The comparison is exact and ordered, so any extra, missing or reordered call fails the test.
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(JournalOf("nvapi")[1], "nvapi nvapi_QueryInterface id=0x0150E828 name=NvAPI_Initialize result=found");
}

TEST_F(NvApiLibraryTest, CoolerLevelsAndPolicies)
{
    // At 62.5 degrees the automatic policy reports level 65. The journal shows this as
    // ContinuousSw, not as Auto.
    WriteScenario("[card0]\nid=10DE_1B80\ngpu_temp = 62.5\n");
    NvApi nv;
    const NvPhysicalGpuHandle gpu = nv.FirstGpu();
    ASSERT_NE(gpu, nullptr);
    NvCoolerEntry c = nv.Cooler(gpu);
    EXPECT_EQ(c.currentLevel, 65);
    EXPECT_EQ(c.currentPolicy, static_cast<int32_t>(kNvCoolerPolicyContinuousSw));
    // A manual level is kept and read back as it was set, together with its policy.
    ASSERT_EQ(nv.SetCooler(gpu, 55, kNvCoolerPolicyManual), kNvOk);
    c = nv.Cooler(gpu);
    EXPECT_EQ(c.currentLevel, 55);
    EXPECT_EQ(c.currentPolicy, static_cast<int32_t>(kNvCoolerPolicyManual));
    // Level 0 with the Auto policy hands control back. The reading returns to the automatic 65 and
    // ContinuousSw, not to the manual 55.
    ASSERT_EQ(nv.SetCooler(gpu, 0, kNvCoolerPolicyAuto), kNvOk);
    c = nv.Cooler(gpu);
    EXPECT_EQ(c.currentLevel, 65);
    EXPECT_EQ(c.currentPolicy, static_cast<int32_t>(kNvCoolerPolicyContinuousSw));
    // Levels run from 0 to 100, so 101 is refused. Policy value 4 is refused even with a valid
    // level.
    EXPECT_EQ(nv.SetCooler(gpu, 101, kNvCoolerPolicyManual), kNvInvalidArgument);
    EXPECT_EQ(nv.SetCooler(gpu, 50, 4), kNvInvalidArgument);
    // A refused call is still journaled, with the values it carried, status -5 and reason
    // bad-argument.
    EXPECT_EQ(JournalOf("nvapi").back(),
              "nvapi NvAPI_GPU_SetCoolerLevels gpu=0 cooler=7 version=0x000100A4 level=50 policy=4 status=-5 "
              "reason=bad-argument");
}

TEST_F(NvApiLibraryTest, RejectsWrongVersionsHandlesAndUninitialisedUse)
{
    WriteScenario("[card0]\nid=10DE_1B80\n");
    NvApi nv;
    NvPhysicalGpuHandle gpus[kNvMaxPhysicalGpus] = {};
    uint32_t count = 0;
    const auto enumGpus = nv.Get<NvEnumPhysicalGPUsFn>(kNvIdEnumPhysicalGPUs);
    // Enumeration before Initialize fails. The same function pointer succeeds after Initialize, so
    // the check lies in the call, not in the lookup.
    EXPECT_EQ(enumGpus(gpus, &count), kNvApiNotInitialized);
    ASSERT_EQ(nv.Get<NvInitializeFn>(kNvIdInitialize)(), kNvOk);
    ASSERT_EQ(enumGpus(gpus, &count), kNvOk);
    const NvPhysicalGpuHandle gpu = gpus[0];
    // A value that enumeration never handed out, used to test handle checks.
    const auto bogus = reinterpret_cast<NvPhysicalGpuHandle>(static_cast<uintptr_t>(0x1234));

    NvThermalSettingsRecord thermal{};
    NvCoolerSettingsRecord cooler{};
    NvCoolerLevelsRecord levels{};
    uint8_t reg = kRegFan2Duty;
    uint8_t data = 0;
    uint32_t one = 1;
    NvI2cRecord i2c = FanControllerI2cRecord(&reg, &data);
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t status;
        const char* reason;
    };
    const auto thermalFn = nv.Get<NvGpuGetThermalSettingsFn>(kNvIdGpuGetThermalSettings);
    const auto coolerFn = nv.Get<NvGpuGetCoolerSettingsFn>(kNvIdGpuGetCoolerSettings);
    const auto levelsFn = nv.Get<NvGpuSetCoolerLevelsFn>(kNvIdGpuSetCoolerLevels);
    const auto readFn = nv.Get<NvI2cReadFn>(kNvIdI2cRead);
    // The cases share thermal, cooler, levels and i2c by reference and run in order. Each one
    // undoes the change made by the one before, so exactly one field is wrong at a time. For
    // example, "I2C no flag" restores the version after "I2C version 2", and "unknown handle"
    // restores port 1 so that only the handle is wrong. The two thermal cases each change one half
    // of the version word, the size or the version number.
    const Case cases[] = {
        {"thermal version 1", [&] { thermal.version = NvVersionWord(68, 1); return thermalFn(gpu, 0, &thermal); },
         -9, "bad-version"},
        {"thermal size 64", [&] { thermal.version = NvVersionWord(64, 2); return thermalFn(gpu, 0, &thermal); },
         -9, "bad-version"},
        {"thermal sensor 3",
         [&] { thermal.version = kNvThermalSettingsVersion; return thermalFn(gpu, 3, &thermal); }, -5, "bad-index"},
        {"cooler settings version 2",
         [&] { cooler.version = NvVersionWord(1288, 2); return coolerFn(gpu, 0, &cooler); }, -9, "bad-version"},
        {"cooler levels size 160",
         [&] { levels.version = NvVersionWord(160, 1); return levelsFn(gpu, 7, &levels); }, -9, "bad-version"},
        {"I2C version 2", [&] { i2c.version = NvVersionWord(44, 2); return readFn(gpu, &i2c, &one); }, -9,
         "bad-version"},
        {"I2C no flag", [&] { i2c.version = kNvI2cVersion; return readFn(gpu, &i2c, nullptr); }, -5,
         "bad-argument"},
        {"I2C DDC port", [&] { i2c.isDdcPort = 1; return readFn(gpu, &i2c, &one); }, -1, "no-device"},
        {"I2C port 2", [&] { i2c.isDdcPort = 0; i2c.portId = 2; return readFn(gpu, &i2c, &one); }, -1,
         "no-device"},
        {"unknown handle", [&] { i2c.portId = 1; return readFn(bogus, &i2c, &one); }, -8, "bad-handle"},
        {"null handle", [&] { return thermalFn(nullptr, 0, &thermal); }, -8, "bad-handle"},
    };
    // Besides the return value, the last journal line must show the same status and the expected
    // reason, so every refusal is visible in the journal.
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.status) << c.what;
        const sim::JournalLine last = Journal().back();
        EXPECT_EQ(last.Get("status"), std::to_string(c.status)) << c.what;
        EXPECT_EQ(last.Get("reason"), c.reason) << c.what;
    }
    // An unknown id yields null and is journaled as unknown, not as missing.
    EXPECT_EQ(nv.Query(0x12345678), nullptr);
    EXPECT_EQ(JournalOf("nvapi").back(), "nvapi nvapi_QueryInterface id=0x12345678 result=unknown");
}

// Every value the program fills in is the only one taken: a wrong one is refused
// with the bad-argument status and the journal shows it. Thermal sensor 15 is
// taken because the real driver takes it too; the journal shows it came.
TEST_F(NvApiLibraryTest, RefusesValuesTheProgramNeverSends)
{
    WriteScenario("[card0]\nid=10DE_1B80\ngpu_temp = 62.5\n");
    NvApi nv;
    const NvPhysicalGpuHandle gpu = nv.FirstGpu();
    ASSERT_NE(gpu, nullptr);
    // The cooler state is taken before the refused calls, so that afterwards it can be compared
    // with what was actually there rather than with fixed numbers.
    const NvCoolerEntry before = nv.Cooler(gpu);

    const auto thermalFn = nv.Get<NvGpuGetThermalSettingsFn>(kNvIdGpuGetThermalSettings);
    const auto coolerFn = nv.Get<NvGpuGetCoolerSettingsFn>(kNvIdGpuGetCoolerSettings);
    const auto levelsFn = nv.Get<NvGpuSetCoolerLevelsFn>(kNvIdGpuSetCoolerLevels);
    const auto readFn = nv.Get<NvI2cReadFn>(kNvIdI2cRead);
    const auto writeFn = nv.Get<NvI2cWriteFn>(kNvIdI2cWrite);
    auto coolerSettings = [&](uint32_t cooler) {
        NvCoolerSettingsRecord s{};
        s.version = kNvCoolerSettingsVersion;
        return coolerFn(gpu, cooler, &s);
    };
    auto coolerLevels = [&](uint32_t cooler, uint32_t level, uint32_t policy) {
        NvCoolerLevelsRecord l{};
        l.version = kNvCoolerLevelsVersion;
        l.cooler[0] = {level, policy};
        return levelsFn(gpu, cooler, &l);
    };
    // One fan-controller transfer as the program fills it, with one thing changed.
    auto transfer = [&](NvI2cReadFn fn, std::function<void(NvI2cRecord&, uint32_t&)> change) {
        // The base transfer is the program's manual-mode write to the fan-2 mode register. If any
        // refused write had been accepted, the mode would read back as manual.
        uint8_t reg = kRegFan2Mode;
        uint8_t data = kFan2ModeManual;
        // third is mutable so that a case can change the flag argument as well as record fields.
        uint32_t third = 1;
        NvI2cRecord r = FanControllerI2cRecord(&reg, &data);
        // The change is applied after the record is built, so every other field keeps the value
        // the program sends.
        change(r, third);
        return fn(gpu, &r, &third);
    };
    // Each entry pairs a call with the status and reason it must return, plus a journal key and
    // the value expected there. Level 50 is refused with Auto, while the same level is accepted
    // with the Manual policy.
    ExpectRefused({
        {"cooler settings for cooler 7", [&] { return coolerSettings(7); }, -5, "bad-index", "cooler", "7"},
        {"cooler settings for cooler 1", [&] { return coolerSettings(1); }, -5, "bad-index", "cooler", "1"},
        {"cooler levels for cooler 0", [&] { return coolerLevels(0, 50, kNvCoolerPolicyManual); }, -5,
         "bad-index", "cooler", "0"},
        {"cooler levels for cooler 1", [&] { return coolerLevels(1, 0, kNvCoolerPolicyAuto); }, -5, "bad-index",
         "cooler", "1"},
        {"hand back with level 50", [&] { return coolerLevels(7, 50, kNvCoolerPolicyAuto); }, -5, "bad-argument",
         "level", "50"},
        {"I2C speed 0", [&] { return transfer(readFn, [](NvI2cRecord& r, uint32_t&) { r.speed = 0; }); }, -5,
         "bad-argument", "speed", "0"},
        {"I2C speed 100", [&] { return transfer(readFn, [](NvI2cRecord& r, uint32_t&) { r.speed = 100; }); }, -5,
         "bad-argument", "speed", "100"},
        {"I2C 100 kHz", [&] { return transfer(readFn, [](NvI2cRecord& r, uint32_t&) { r.speedKhz = 100; }); }, -5,
         "bad-argument", "khz", "100"},
        {"I2C display mask 1",
         [&] { return transfer(readFn, [](NvI2cRecord& r, uint32_t&) { r.displayMask = 1; }); }, -5,
         "bad-argument", "mask", "1"},
        {"I2C third argument 0", [&] { return transfer(readFn, [](NvI2cRecord&, uint32_t& t) { t = 0; }); }, -5,
         "bad-argument", "flag", "0"},
        {"I2C third argument 2", [&] { return transfer(readFn, [](NvI2cRecord&, uint32_t& t) { t = 2; }); }, -5,
         "bad-argument", "flag", "2"},
        {"I2C write at speed 0",
         [&] { return transfer(writeFn, [](NvI2cRecord& r, uint32_t&) { r.speed = 0; }); }, -5, "bad-argument",
         "speed", "0"},
        {"I2C write, third argument 0",
         [&] { return transfer(writeFn, [](NvI2cRecord&, uint32_t& t) { t = 0; }); }, -5, "bad-argument", "flag",
         "0"},
        {"I2C write to display mask 1",
         [&] { return transfer(writeFn, [](NvI2cRecord& r, uint32_t&) { r.displayMask = 1; }); }, -5,
         "bad-argument", "mask", "1"},
    });
    // Refused calls changed nothing.
    const NvCoolerEntry after = nv.Cooler(gpu);
    EXPECT_EQ(after.currentLevel, before.currentLevel);
    EXPECT_EQ(after.currentPolicy, before.currentPolicy);
    uint8_t mode = 0;
    // This read is not one of the refused calls. It uses the normal record and must succeed.
    ASSERT_EQ(nv.Read(gpu, kRegFan2Mode, &mode), kNvOk);
    EXPECT_EQ(mode, kFan2ModeAutomatic) << "no refused write reached the chip";

    // Sensor 15 (all sensors) is taken as the real driver takes it, and shown.
    NvThermalSettingsRecord thermal{};
    thermal.version = kNvThermalSettingsVersion;
    // Sensor 15 is accepted, while sensor 3 is refused with bad-index. Like 62.5 earlier, the
    // reading 62 shows truncation.
    EXPECT_EQ(thermalFn(gpu, 15, &thermal), kNvOk);
    EXPECT_EQ(thermal.sensor[0].currentTemp, 62);
    EXPECT_EQ(Journal().back().Get("sensor"), "15");
}

TEST_F(NvApiLibraryTest, FaultsNoDisplayMissingInterfaceFailingStep)
{
    // The missing list takes an interface name or a numeric id. Here the two entries hide cooler
    // settings and the I2C write while the I2C read stays. fail makes one interface return an
    // error with reason injected.
    WriteScenario("[faults]\nmissing = NvAPI_GPU_GetCoolerSettings, 0x283AC65A\n"
                  "fail = NvAPI_GPU_GetVbiosOEMRevision\n[card0]\nid=10DE_1B80\ndisplay=0\n");
    NvApi nv;
    EXPECT_EQ(nv.Query(kNvIdGpuGetCoolerSettings), nullptr);
    EXPECT_EQ(nv.Query(kNvIdI2cWrite), nullptr);
    EXPECT_NE(nv.Query(kNvIdI2cRead), nullptr);
    ASSERT_EQ(nv.Get<NvInitializeFn>(kNvIdInitialize)(), kNvOk);
    NvDisplayHandle display = nullptr;
    // With no display at all, index 0 reports device-not-found rather than the end of the
    // enumeration.
    EXPECT_EQ(nv.Get<NvEnumNvidiaDisplayHandleFn>(kNvIdEnumNvidiaDisplayHandle)(0, &display), kNvDeviceNotFound);
    uint32_t oem = 0;
    NvPhysicalGpuHandle gpus[kNvMaxPhysicalGpus] = {};
    uint32_t count = 0;
    ASSERT_EQ(nv.Get<NvEnumPhysicalGPUsFn>(kNvIdEnumPhysicalGPUs)(gpus, &count), kNvOk);
    // The injected failure returns the generic error, -1 in the journal, even though the GPU
    // handle is valid.
    EXPECT_EQ(nv.Get<NvGpuGetVbiosOEMRevisionFn>(kNvIdGpuGetVbiosOEMRevision)(gpus[0], &oem), kNvError);
    const std::vector<std::string> lines = JournalOf("nvapi");
    EXPECT_EQ(lines[1], "nvapi nvapi_QueryInterface id=0xDA141340 name=NvAPI_GPU_GetCoolerSettings result=missing");
    EXPECT_EQ(lines.back(), "nvapi NvAPI_GPU_GetVbiosOEMRevision status=-1 reason=injected");
}

TEST_F(NvApiLibraryTest, NoNvidiaCardFailsInitialisationAndUnloadableRefusesToLoad)
{
    WriteScenario("[card0]\nid=1002_67DF\n");
    {
        NvApi nv;
        // No card in the scenario counts as a GPU, so Initialize reports device-not-found.
        EXPECT_EQ(nv.Get<NvInitializeFn>(kNvIdInitialize)(), kNvDeviceNotFound);
    }
    WriteScenario("[faults]\nunloadable = nvapi.dll\n[card0]\nid=10DE_1B80\n");
    NvApi refused;
    // With unloadable set, the library refuses to load, Library tests false, and the only trace is
    // the load line with reason injected.
    EXPECT_FALSE(refused.lib);
    EXPECT_EQ(JournalTexts().back(), "nvapi load status=-1 reason=injected");
}

}  // namespace
}  // namespace simtest
