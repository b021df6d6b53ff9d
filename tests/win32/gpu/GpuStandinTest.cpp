// The back-ends against the simulated card's stand-in libraries, through the real
// loader. The journal shows what reached the libraries, in order.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "SimFiles.h"
#include "gpu/fancontroller/ControllerRegisters.h"
#include "gpu/win32/Win32GpuBackend.h"

namespace {

using Names = std::vector<std::string>;

// One active AMD card without crossfire. The curve line gives four temperatures and then four
// duties, and the capture must read them back. The vbios string reappears as VbiosText.
const char kAmdCard[] = R"([card0]
id = 1002_67DF_0B37_1DA2
active = 1
vbios = 113-C9401100-101
crossfire_supported = 0
curve = 40 55 70 85 / 77 115 178 255
)";

// The expected VbiosText "70.4" is the two revisions written in hex digits and joined with a dot.
const char kNvidiaCard[] = R"([card0]
id = 10DE_1B80_3170_7E3A
display = 1
vbios_revision = 0x70
vbios_oem_revision = 0x4
curve = 40 55 70 85 / 77 115 178 255
)";

// Two cards with different temperatures and curves. Only card0 has a display, so the tests can
// tell which GPU a reading or write went to.
const char kTwoNvidiaCards[] = R"([card0]
id = 10DE_1B80_3170_7E3A
display = 1
gpu_temp = 50
curve = 40 55 70 85 / 77 115 178 255
[card1]
id = 10DE_13C0_3170_7E3A
display = 0
gpu_temp = 80
curve = 45 60 75 90 / 80 120 180 250
)";

// The start-up as the dialog runs it: the support reader's initialisation, the second
// initialisation, the curve capture and the configured curve.
class GpuStandin : public ::testing::Test {
protected:
    // Marks one supported adapter and runs the vendor initialisation twice: once through
    // InitBackendForVendor, once through the vendor's own Init. It then captures the curves, so
    // the journal shows the initialisation calls twice, followed by the capture's reads.
    void StartUp(const char* scenario, const wchar_t* vendorName, const wchar_t* pciVendor)
    {
        SimFiles::UseScenario(scenario);
        table.vendorName = vendorName;
        table.adapterCount = 1;
        table.supported[0] = 1;
        state.m_nBackendAdapterCount = 1;
        ASSERT_TRUE(backend.InitBackendForVendor(pciVendor, table));
        const bool second =
            table.vendorName == L"AMD" ? backend.InitAmdBackend(table) : backend.InitNvidiaBackend(table);
        ASSERT_TRUE(second);
        backend.CaptureControllerCurves(state, table);
    }

    // Reads one controller register through the target the back-end uses for readings.
    uint8_t Read(uint8_t reg) { return backend.ReadControllerByte(table, backend.ReadingTarget(table), reg); }

    Win32GpuBackend backend;
    AdapterTable table;
    ControllerState state;
};

// The library calls made by one AMD initialisation, in order.
const Names kAmdInit = {
    "ADL_Main_Control_Create",      "ADL_Adapter_NumberOfAdapters_Get", "ADL_Adapter_AdapterInfo_Get",
    "ADL_Adapter_Active_Get",       "ADL_Adapter_VideoBiosInfo_Get",    "ADL_Adapter_Crossfire_Caps",
    "ADL_Adapter_Crossfire_Get",
};

TEST_F(GpuStandin, AmdStartUpCapturesAndProgramsTheCurve)
{
    StartUp(kAmdCard, L"AMD", L"1002");
    EXPECT_EQ(table.VbiosText, L"113-C9401100-101");
    EXPECT_EQ(backend.Amd().State().activeAdapterIndex, 0);

    // Two initialisations, then the eight I2C reads of the curve capture.
    Names expected = kAmdInit;
    expected.insert(expected.end(), kAmdInit.begin(), kAmdInit.end());
    expected.insert(expected.end(), 8, "ADL_Display_WriteAndReadI2C");
    EXPECT_EQ(SimFiles::CallNames("atiadlxx"), expected);
    const auto transfers = SimFiles::Calls("atiadlxx", "ADL_Display_WriteAndReadI2C");
    // Register 0x84 is skipped. The later reads show 0x80–0x83 hold the four temperatures and
    // 0x85–0x88 the four duties.
    const char* offsets[] = {"0x80", "0x81", "0x82", "0x83", "0x85", "0x86", "0x87", "0x88"};
    // Bounded by both the size and 8, so a short journal fails the comparison above without
    // indexing past the end.
    for (size_t i = 0; i < transfers.size() && i < 8; ++i) {
        EXPECT_EQ(transfers[i].Field("offset"), offsets[i]);
        EXPECT_EQ(transfers[i].Field("action"), "read");
        EXPECT_EQ(transfers[i].Field("status"), "0");
    }
    EXPECT_EQ(state.m_savedCurve[0].temperature, (std::array<int32_t, 4>{40, 55, 70, 85}));
    EXPECT_EQ(state.m_savedCurve[0].duty, (std::array<int32_t, 4>{77, 115, 178, 255}));

    // Clears the journal so the next comparison covers only the programming calls.
    SimFiles::ClearJournal();
    state.m_defaultCurve[0].temperature = {30, 50, 70, 90};
    state.m_defaultCurve[0].duty = {76, 127, 191, 255};
    state.m_bHasSmartCurves = 0;
    // Programming resets fan one to default and then makes eight I2C transfers for the curve
    // registers.
    backend.ApplyDefaultFanSettings(state, table, nullptr);
    Names programming = {"ADL_Overdrive5_FanSpeedToDefault_Set"};
    programming.insert(programming.end(), 8, "ADL_Display_WriteAndReadI2C");
    EXPECT_EQ(SimFiles::CallNames("atiadlxx"), programming);
    // The default curve's temperature at index 2 is 70 and sits at 0x82; its duty at index 2 is
    // 191 and sits at 0x87.
    EXPECT_EQ(Read(0x82), 70);
    EXPECT_EQ(Read(0x87), 191);
    EXPECT_EQ(Read(kRegFan2Mode), 1);  // the mode is left alone

    // Manual fan two at 153 sets the mode register to 0 and the duty register to 153.
    backend.SetFan2ManualOnTargets(state, table, 153);
    EXPECT_EQ(Read(kRegFan2Mode), 0);
    EXPECT_EQ(Read(kRegFan2Duty), 153);

    // Restore writes back the captured curve: 0x80 = 40 (first temperature), 0x85 = 77 (first
    // duty), 0x88 = 255 (last duty). It also puts the mode back to 1.
    backend.RestoreFanControl(state, table);
    EXPECT_EQ(Read(0x80), 40);
    EXPECT_EQ(Read(0x88), 255);
    EXPECT_EQ(Read(0x85), 77);
    EXPECT_EQ(Read(kRegFan2Mode), 1);

    backend.ShutdownAmdBackend();
    // Shutdown's last library call is the destroy.
    EXPECT_EQ(SimFiles::CallNames("atiadlxx").back(), "ADL_Main_Control_Destroy");
}

TEST_F(GpuStandin, AmdReadingsAndFanOne)
{
    StartUp(kAmdCard, L"AMD", L"1002");
    const std::wstring temperature = backend.ReadGpuTemperatureText(table, 0);
    ASSERT_FALSE(temperature.empty());
    EXPECT_GT(std::stoi(temperature), 0);

    const GpuTarget target = backend.BackendTarget(table, 0);
    backend.SetFan1Duty(table, target, 64);
    EXPECT_EQ(backend.ReadFan1DutyText(table), L"64");
    // Setting fan one to 64 makes exactly one FanSpeed_Set call that the library accepts, and the
    // duty then reads back as "64".
    const auto sets = SimFiles::Calls("atiadlxx", "ADL_Overdrive5_FanSpeed_Set");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].Field("size"), "0");
    EXPECT_EQ(sets[0].Field("status"), "0");
    backend.SetFan1Automatic(table, target);
    EXPECT_EQ(SimFiles::Calls("atiadlxx", "ADL_Overdrive5_FanSpeedToDefault_Set").back().Field("status"), "0");
}

// A marked display-adapter key of the test's own, with EnableUlps as given; removed
// again at the end.
class MarkedAdapterKey {
public:
    // Creates subkey 0000 under a parent key used only by this test and writes AdapterDesc and
    // EnableUlps into it; the status is kept for the assertion message.
    explicit MarkedAdapterKey(DWORD enableUlps)
    {
        // Wine keeps the display-adapter keys volatile, and a volatile key takes only
        // volatile subkeys.
        HKEY key = nullptr;
        status_ = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kParent + L"\\0000").c_str(), 0, nullptr,
                                  REG_OPTION_VOLATILE, KEY_SET_VALUE, nullptr, &key, nullptr);
        created_ = status_ == ERROR_SUCCESS;
        if (created_) {
            const wchar_t desc[] = L"Simulated adapter";
            // sizeof(desc) counts the terminating null, which REG_SZ data includes.
            RegSetValueExW(key, L"AdapterDesc", 0, REG_SZ, reinterpret_cast<const BYTE*>(desc), sizeof(desc));
            RegSetValueExW(key, L"EnableUlps", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enableUlps),
                           sizeof(enableUlps));
            RegCloseKey(key);
        }
    }
    // Removes the parent key and all its subkeys.
    ~MarkedAdapterKey() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, kParent.c_str()); }
    // Not copyable, so the key is deleted by one object only.
    MarkedAdapterKey(const MarkedAdapterKey&) = delete;
    MarkedAdapterKey& operator=(const MarkedAdapterKey&) = delete;
    bool Created() const { return created_; }
    LONG Status() const { return status_; }

private:
    const std::wstring kParent = L"SYSTEM\\CurrentControlSet\\Control\\Video\\{0B5E0D00-6A3C-4C1F-9E2B-7465737400FF}";
    bool created_ = false;
    LONG status_ = 0;
};

// With EnableUlps = 1 in the marked key, both fields are 1 only when crossfire is supported and
// enabled, and 0 when it is supported but not enabled.
TEST_F(GpuStandin, LowPowerDetectionRunsOnlyForAnActiveCrossfirePair)
{
    const MarkedAdapterKey key(1);
    ASSERT_TRUE(key.Created()) << key.Status();
    const struct {
        const char* crossfire;
        int32_t detected;
    } cases[] = {
        {"crossfire_supported = 1\ncrossfire_enabled = 0\n", 0},
        {"crossfire_supported = 1\ncrossfire_enabled = 1\n", 1},
    };
    for (const auto& c : cases) {
        // Each case joins a fixed card header with its crossfire lines and starts from a fresh
        // table, so nothing carries over from the previous case.
        SimFiles::UseScenario(std::string("[card0]\nid = 1002_67DF_0B37_1DA2\nactive = 1\n") + c.crossfire);
        AdapterTable fresh;
        ASSERT_TRUE(backend.InitAmdBackend(fresh)) << c.crossfire;
        EXPECT_EQ(fresh.UlpsOriginallyEnabled, c.detected) << c.crossfire;
        EXPECT_EQ(fresh.UlpsPendingDisable, c.detected) << c.crossfire;
    }
}

// With no active adapter, initialisation still succeeds, but the index stays -1 and readings give
// "" and 0.
TEST_F(GpuStandin, AmdWithoutActiveAdapterStillInitialises)
{
    SimFiles::UseScenario("[card0]\nid = 1002_67DF_0B37_1DA2\nactive = 0\n");
    table.vendorName = L"AMD";
    EXPECT_TRUE(backend.InitAmdBackend(table));
    EXPECT_EQ(backend.Amd().State().activeAdapterIndex, -1);
    EXPECT_EQ(backend.ReadGpuTemperatureText(table, 0), L"");
    EXPECT_EQ(Read(0x02), 0);
}

// The library calls made by one NVIDIA initialisation, in order.
const Names kNvidiaInit = {
    "NvAPI_Initialize",        "NvAPI_EnumPhysicalGPUs",           "NvAPI_EnumNvidiaDisplayHandle",
    "NvAPI_GetAssociatedDisplayOutputId", "NvAPI_GPU_GetVbiosRevision", "NvAPI_GPU_GetVbiosOEMRevision",
};

TEST_F(GpuStandin, NvidiaStartUpAndWrites)
{
    StartUp(kNvidiaCard, L"NVIDIA", L"10DE");
    EXPECT_EQ(table.VbiosText, L"70.4");

    Names expected = kNvidiaInit;
    expected.insert(expected.end(), kNvidiaInit.begin(), kNvidiaInit.end());
    expected.insert(expected.end(), 8, "NvAPI_I2CRead");
    // Two initialisations, then the eight I2C reads of the curve capture.
    EXPECT_EQ(SimFiles::CallNames("nvapi"), expected);
    EXPECT_EQ(state.m_savedCurve[0].duty, (std::array<int32_t, 4>{77, 115, 178, 255}));
    // Every identifier is looked up once, the initialise first.
    const auto lookups = SimFiles::Calls("nvapi", "nvapi_QueryInterface");
    ASSERT_FALSE(lookups.empty());
    EXPECT_EQ(lookups.front().Field("id"), "0x0150E828");
    // insert's second member is false for an id already seen, so a repeated lookup fails the
    // check.
    std::set<std::string> ids;
    for (const auto& lookup : lookups) {
        EXPECT_TRUE(ids.insert(lookup.Field("id")).second) << lookup.Field("id");
        EXPECT_EQ(lookup.Field("result"), "found");
    }

    SimFiles::ClearJournal();
    const GpuTarget target = backend.BackendTarget(table, 0);
    // Writing 56 reads register 0x60 first and then writes data 0x38, which is 56 in hex.
    EXPECT_EQ(backend.WriteControllerByte(table, target, kRegFan2Duty, 56), 0);
    std::vector<SimCall> journal;
    for (const auto& call : SimFiles::Journal()) {
        if (call.call != "nvapi_QueryInterface") {  // the write's identifier, looked up now
            journal.push_back(call);
        }
    }
    // Once lookups are dropped, the write leaves exactly two library calls, the read and then the
    // write.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].call, "NvAPI_I2CRead");
    EXPECT_EQ(journal[0].Field("register"), "0x60");
    EXPECT_EQ(journal[1].call, "NvAPI_I2CWrite");
    EXPECT_EQ(journal[1].Field("register"), "0x60");
    EXPECT_EQ(journal[1].Field("data"), "0x38");
    EXPECT_EQ(journal[1].Field("status"), "0");
}

TEST_F(GpuStandin, NvidiaFanOneLevelAndPolicy)
{
    StartUp(kNvidiaCard, L"NVIDIA", L"10DE");
    // Setting fan one to 50 holds policy 1 at level 50. Setting it back to automatic returns the
    // policy to the 16 it had before, and the last status is 0.
    EXPECT_EQ(backend.ReadCoolerSettings().policy, 16);  // the driver's own control
    const GpuTarget target = backend.BackendTarget(table, 0);
    EXPECT_EQ(backend.SetFan1Duty(table, target, 50), 0);
    const NvCoolerReading held = backend.ReadCoolerSettings();
    EXPECT_EQ(held.policy, 1);
    EXPECT_EQ(held.level, 50);
    EXPECT_EQ(backend.ReadFan1DutyText(table), L"50");
    EXPECT_EQ(backend.SetFan1Automatic(table, target), 0);
    EXPECT_EQ(backend.ReadCoolerSettings().policy, 16);
    EXPECT_EQ(backend.Nvidia().State().lastNvStatus, 0);
}

// Without a display on card0 the initialisation fails after making its full call list once, and
// VbiosText is left alone.
TEST_F(GpuStandin, NvidiaWithoutDisplayZeroFails)
{
    SimFiles::UseScenario("[card0]\nid = 10DE_1B80_3170_7E3A\ndisplay = 0\n");
    table.VbiosText = L"unchanged";
    EXPECT_FALSE(backend.InitBackendForVendor(L"10DE", table));
    EXPECT_EQ(table.VbiosText, L"unchanged");
    EXPECT_EQ(SimFiles::CallNames("nvapi"), kNvidiaInit);
}

TEST_F(GpuStandin, TwoNvidiaGpus)
{
    SimFiles::UseScenario(kTwoNvidiaCards);
    table.vendorName = L"NVIDIA";
    table.adapterCount = 2;
    // Four adapter slots; only the first two are supported.
    table.supported = {1, 1, 0, 0};
    state.m_nBackendAdapterCount = 2;
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    EXPECT_EQ(backend.Nvidia().State().gpuCount, 2u);
    backend.CaptureControllerCurves(state, table);
    EXPECT_EQ(state.m_savedCurve[0].temperature[0], 40);
    EXPECT_EQ(state.m_savedCurve[1].temperature[0], 45);

    // Readings come from the first GPU; the smart fan reads each one.
    EXPECT_EQ(backend.ReadGpuTemperatureText(table, 0), L"50");
    // The smart-fan reading for adapter 1 comes from card1's 80, not from card0.
    EXPECT_EQ(backend.ReadTargetTemperature(table, 1), 80);

    SimFiles::ClearJournal();
    backend.SetFan2ManualOnTargets(state, table, 100);
    std::vector<std::string> gpus;
    for (const auto& call : SimFiles::Calls("nvapi", "NvAPI_I2CWrite")) {
        gpus.push_back(call.Field("gpu") + ":" + call.Field("register"));
    }
    // Each GPU gets two writes, register 0x64 and then 0x60, and GPU 0 is written before GPU 1.
    EXPECT_EQ(gpus, (Names{"0:0x64", "0:0x60", "1:0x64", "1:0x60"}));
}

// ---- Cases whose scenario must be in place before the library is loaded. ----

TEST(GpuFreshProcess, OnlySecondLibraryName)
{
    // The first library name cannot be loaded, so initialisation goes through atiadlxy, and that
    // library's journal shows one full initialisation.
    SimFiles::UseScenario(std::string(kAmdCard) + "[faults]\nunloadable = atiadlxx.dll\n");
    Win32GpuBackend backend;
    AdapterTable table;
    ASSERT_TRUE(backend.InitAmdBackend(table));
    EXPECT_EQ(table.VbiosText, L"113-C9401100-101");
    EXPECT_EQ(SimFiles::CallNames("atiadlxy"), kAmdInit);
}

// A missing temperature entry point gives an empty temperature, while the fan read still works.
// Neither crossfire call appears in the journal, and no temperature call is made.
TEST(GpuFreshProcess, MissingAmdEntryPoints)
{
    SimFiles::UseScenario(std::string(kAmdCard) +
                          "[faults]\nmissing = ADL_Overdrive5_Temperature_Get, ADL_Adapter_Crossfire_Caps\n");
    Win32GpuBackend backend;
    AdapterTable table;
    table.vendorName = L"AMD";
    ASSERT_TRUE(backend.InitAmdBackend(table));
    EXPECT_EQ(backend.ReadGpuTemperatureText(table, 0), L"");
    EXPECT_NE(backend.ReadFan1DutyText(table), L"");
    const Names expected = {
        "ADL_Main_Control_Create", "ADL_Adapter_NumberOfAdapters_Get", "ADL_Adapter_AdapterInfo_Get",
        "ADL_Adapter_Active_Get",  "ADL_Adapter_VideoBiosInfo_Get",    "ADL_Overdrive5_FanSpeedInfo_Get",
        "ADL_Overdrive5_FanSpeed_Get",
    };
    EXPECT_EQ(SimFiles::CallNames("atiadlxx"), expected);
}

// With one identifier and NvAPI_I2CRead missing, the fan-one read gives "" with status -3 and a
// register read gives 0. The write still succeeds and makes exactly one I2CWrite call.
TEST(GpuFreshProcess, MissingNvidiaFunctions)
{
    SimFiles::UseScenario(std::string(kNvidiaCard) + "[faults]\nmissing = 0xDA141340, NvAPI_I2CRead\n");
    Win32GpuBackend backend;
    AdapterTable table;
    table.vendorName = L"NVIDIA";
    ASSERT_TRUE(backend.InitNvidiaBackend(table));
    EXPECT_EQ(backend.ReadFan1DutyText(table), L"");
    EXPECT_EQ(backend.Nvidia().State().lastNvStatus, -3);
    EXPECT_EQ(backend.ReadControllerByte(table, backend.ReadingTarget(table), 0x02), 0);
    // The write still goes out after the missing read.
    EXPECT_EQ(backend.WriteControllerByte(table, backend.ReadingTarget(table), kRegFan2Mode, 1), 0);
    EXPECT_EQ(SimFiles::Calls("nvapi", "NvAPI_I2CWrite").size(), 1u);
}

// When the NVIDIA library cannot be loaded, initialisation fails and no call reaches it.
TEST(GpuFreshProcess, UnloadableNvidiaLibrary)
{
    SimFiles::UseScenario(std::string(kNvidiaCard) + "[faults]\nunloadable = nvapi.dll\n");
    Win32GpuBackend backend;
    AdapterTable table;
    EXPECT_FALSE(backend.InitBackendForVendor(L"10DE", table));
    EXPECT_TRUE(SimFiles::CallNames("nvapi").empty());
}

} // namespace
