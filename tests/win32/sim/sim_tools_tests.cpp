// The device-restart tools and the state tool, and the whole card at once: both
// libraries, temperatures moving with load and fans, fan 1 set, fan 2 driven
// over I2C with its tachometer following, every call journaled, the state tool
// showing it live.
#include <cstdlib>
#include <thread>

#include "SimTestSupport.h"
#include "gpu/amd/AdlDefs.h"
#include "gpu/fancontroller/ControllerRegisters.h"
#include "gpu/nvidia/NvApiDefs.h"
#include "sim/FanControllerChip.h"
#include "sim/SimState.h"
#include "sim/win/SimFiles.h"
#include "sim/win/UlpsRegistry.h"

namespace simtest {
namespace {

// Memory callback handed to ADL_Main_Control_Create: it passes the requested byte count to malloc
// and returns that block, or null when malloc fails.
void* VANTREL_ADL_CALLBACK Allocate(int32_t bytes)
{
    return std::malloc(static_cast<size_t>(bytes));
}

// Builds one I2C record addressed to the fan controller on kAdlI2cLine, carrying a single byte
// through the caller's pointer: a read fills it and a write sends it. The library's status comes
// back unchanged, so a caller can see a failure such as the one expected during a restart.
int32_t AdlTransfer(AdlDisplayWriteAndReadI2cFn i2c, int32_t adapter, int32_t action, uint8_t reg, uint8_t* byte)
{
    AdlI2cRecord r{kAdlI2cRecordSize, kAdlI2cLine, kFanControllerAddress, reg, action, kAdlI2cSpeed, 1, byte};
    return i2c(adapter, &r);
}

// A failed read is flagged through EXPECT_EQ but still returns 0, so the test keeps running and
// later checks see 0.
uint8_t AdlRead(AdlDisplayWriteAndReadI2cFn i2c, int32_t adapter, uint8_t reg)
{
    uint8_t byte = 0;
    EXPECT_EQ(AdlTransfer(i2c, adapter, kAdlI2cActionRead, reg, &byte), kAdlOk);
    return byte;
}

// The value is a by-value parameter, so the record points at this local copy and the caller's
// variable is never touched.
void AdlWrite(AdlDisplayWriteAndReadI2cFn i2c, int32_t adapter, uint8_t reg, uint8_t value)
{
    EXPECT_EQ(AdlTransfer(i2c, adapter, kAdlI2cActionWrite, reg, &value), kAdlOk);
}

class SimToolsTest : public SimMachineTest {
protected:
    ProcessResult Run(const wchar_t* tool, const std::wstring& arguments)
    {
        const std::wstring folder = StandinsFolder();
        EXPECT_FALSE(folder.empty()) << "VANTREL_STANDINS is not set";
        return RunProgram(folder + L"\\" + tool, arguments);
    }
};

TEST_F(SimToolsTest, LibrariesComeFromTheSystemFolderNeverFromBesideTheTest)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring ownFolder(self);
    // Cuts the path at the last backslash, keeping only the folder of the running test executable.
    ownFolder = ownFolder.substr(0, ownFolder.find_last_of(L'\\'));
    // Windows looks in the application's own folder first when it loads a DLL, so none of these
    // files may sit beside the test. Otherwise the system copies would never be the ones loaded.
    for (const wchar_t* name : {L"\\nvapi.dll", L"\\atiadlxx.dll", L"\\atiadlxy.dll", L"\\devcon86.exe"}) {
        EXPECT_EQ(GetFileAttributesW((ownFolder + name).c_str()), INVALID_FILE_ATTRIBUTES) << ownFolder.c_str();
    }
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    for (const wchar_t* name : {L"nvapi.dll", L"atiadlxx.dll", L"atiadlxy.dll"}) {
        Library library(name);
        ASSERT_TRUE(library) << name;
        // Compared case-insensitively because Windows paths ignore case.
        EXPECT_EQ(_wcsicmp(library.Folder().c_str(), system), 0) << library.Folder().c_str();
    }
    const std::wstring standins = StandinsFolder();
    ASSERT_FALSE(standins.empty());
    EXPECT_NE(GetFileAttributesW((standins + L"\\devcon86.exe").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(_wcsicmp(standins.c_str(), ownFolder.c_str()), 0);
}

TEST_F(SimToolsTest, DeviceRestartTakesItsTimeHandsFanOneBackKeepsTheChip)
{
    // A 600 ms restart. ADL adapter 0 is card1, the only card whose id holds device 6798, so the
    // restart pattern, matched=card1 and the adapter-0 calls below all concern the same card.
    WriteScenario("[sim]\nrestart_ms = 600\n[card0]\nid = 10DE_1B80\n[card1]\nid = 1002_6798_0B37_1DA2\n");
    Library adlLib(L"atiadlxx.dll");
    const auto create = adlLib.Get<AdlMainControlCreateFn>(kAdlMainControlCreate);
    const auto i2c = adlLib.Get<AdlDisplayWriteAndReadI2cFn>(kAdlDisplayWriteAndReadI2c);
    const auto fanSet = adlLib.Get<AdlOverdrive5FanSpeedSetFn>(kAdlOverdrive5FanSpeedSet);
    const auto fanGet = adlLib.Get<AdlOverdrive5FanSpeedGetFn>(kAdlOverdrive5FanSpeedGet);
    ASSERT_EQ(create(Allocate, 1), kAdlOk);
    // Fan 1 is set to a user-defined 90 % before the restart, so the later read can show whether
    // the driver took it back.
    AdlFanSpeedValueRecord set{0, kAdlFanSpeedTypePercent, 90, kAdlFanSpeedFlagUserDefined};
    ASSERT_EQ(fanSet(0, 0, &set), kAdlOk);
    // Fan 2 goes to manual mode and a second register gets a known value. After the restart, both
    // show whether the chip kept its registers.
    AdlWrite(i2c, 0, kRegFan2Mode, kFan2ModeManual);
    AdlWrite(i2c, 0, 0x86, 0xAB);

    ProcessResult result;
    // RunProgram blocks until the tool exits, so it runs on its own thread while this thread
    // probes the card in the middle of the restart.
    std::thread tool([&] { result = Run(L"devcon86.exe", L"restart *DEV_6798*"); });
    // 300 ms is halfway through the 600 ms restart, so the read below should land while the device
    // is away.
    Sleep(300);
    uint8_t byte = 0;
    // Calls AdlTransfer directly instead of AdlRead, because AdlRead would expect success and this
    // read is meant to fail.
    const int32_t during = AdlTransfer(i2c, 0, kAdlI2cActionRead, kRegFan2Mode, &byte);
    tool.join();
    EXPECT_EQ(during, kAdlError) << "the device is away while it restarts";
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    // An elapsed time of at least restart_ms shows that the tool waits for the restart to finish
    // before it exits.
    EXPECT_GE(result.elapsedMs, 600u);
    EXPECT_NE(result.output.find("1 device(s) restarted."), std::string::npos) << result.output;

    AdlFanSpeedValueRecord now{0, kAdlFanSpeedTypePercent, 0, 0};
    ASSERT_EQ(fanGet(0, 0, &now), kAdlOk);
    EXPECT_NE(now.iFanSpeed, 90) << "fan 1 is back under the driver";
    EXPECT_EQ(AdlRead(i2c, 0, kRegFan2Mode), kFan2ModeManual);
    EXPECT_EQ(AdlRead(i2c, 0, 0x86), 0xAB);

    const std::vector<std::string> lines = JournalTexts();
    // Returns the index of the first journal line that contains the text, or -1 when none does. It
    // is a long so that -1 can be compared with the indexes.
    auto find = [&](const std::string& text) {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) {
                return static_cast<long>(i);
            }
        }
        return -1L;
    };
    const long restarting = find("reason=restarting");
    const long restart = find("devcon86 restart pattern=*DEV_6798* status=0 matched=card1 ulps=-");
    ASSERT_GE(restarting, 0);
    ASSERT_GE(restart, 0);
    EXPECT_LT(restarting, restart) << "the tool's line is written when the restart is over";
}

TEST_F(SimToolsTest, CardReplacedWhileRestartingIsNotCountedAsRestarted)
{
    // A 1500 ms restart leaves the polling loop time to see the restart begin and to swap the card
    // before it ends.
    WriteScenario("[sim]\nrestart_ms = 1500\n[card0]\nid = 1002_6798\n");
    ProcessResult result;
    std::thread tool([&] { result = Run(L"devcon86.exe", L"restart *DEV_6798*"); });
    // Wait until the tool has begun the restart, then put another card in its place.
    bool restarting = false;
    // Polls the state file at most 500 times, 20 ms apart, about 10 s in all. A failed read or
    // parse only means the state is not there yet, so the loop tries again.
    for (int i = 0; i < 500 && !restarting; ++i) {
        std::string text;
        sim::SimState state;
        restarting = sim::ReadWholeFile(Folder() + L"\\scenario.state", &text) && sim::ParseState(text, &state) &&
                     !state.cards.empty() && state.cards[0].restartingUntilMs != 0;
        if (!restarting) {
            Sleep(20);
        }
    }
    // Rewrites card0 with device 67DF. When the restart ends, the card no longer matches
    // *DEV_6798*, so the tool must count nothing.
    WriteScenario("[sim]\nrestart_ms = 1500\n[card0]\nid = 1002_67DF\n");
    tool.join();
    ASSERT_TRUE(restarting);
    EXPECT_EQ(result.exitCode, 2u) << result.output;
    EXPECT_NE(result.output.find("No matching devices found."), std::string::npos) << result.output;
    EXPECT_EQ(JournalTexts().back(), "devcon86 restart pattern=*DEV_6798* status=2 matched=none");
    // The state tool must also show zero restarts, not just the tool's own exit code.
    EXPECT_NE(Run(L"vantrel-simctl.exe", L"show").output.find("restarts 0"), std::string::npos);
}

TEST_F(SimToolsTest, DeviceToolWithoutMatchOrWithBadArguments)
{
    WriteScenario("[sim]\nrestart_ms = 100\n[card0]\nid = 1002_67DF\n");
    // A pattern that matches no card exits with 2 from devcon64 as well, and the journal line is
    // tagged with that tool's name.
    const ProcessResult none = Run(L"devcon64.exe", L"restart *DEV_1234*");
    EXPECT_EQ(none.exitCode, 2u);
    EXPECT_EQ(JournalTexts().back(), "devcon64 restart pattern=*DEV_1234* status=2 matched=none");
    // Any verb other than restart is a usage error with exit code 3. The journal records the raw
    // arguments with the space written as %20.
    const ProcessResult usage = Run(L"devcon86.exe", L"remove *DEV_67DF*");
    EXPECT_EQ(usage.exitCode, 3u);
    EXPECT_EQ(JournalTexts().back(), "devcon86 usage args=remove%20*DEV_67DF* status=3");
}

TEST_F(SimToolsTest, UlpsKeyInstalledByTheDriverAndReadAgainOnRestart)
{
    WriteScenario("[sim]\nrestart_ms = 50\n[card0]\nid = 1002_67DF\nname = Sim ULPS card\nulps = 1\n"
                  "crossfire_supported = 1\ncrossfire_enabled = 1\n");
    // The key is deleted first, so if it exists afterwards, creating the ADL context is what
    // installed it.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, sim::UlpsKeyPath(0).c_str());
    {
        // The library lives only inside this block; the registry checks come after it is released.
        Library adlLib(L"atiadlxx.dll");
        ASSERT_EQ(adlLib.Get<AdlMainControlCreateFn>(kAdlMainControlCreate)(Allocate, 1), kAdlOk);
    }
    // Reads 1 because the scenario sets ulps = 1.
    EXPECT_EQ(sim::ReadUlps(0), 1);
    UniqueHKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, sim::UlpsKeyPath(0).c_str(), 0, KEY_READ | KEY_SET_VALUE, key.put()),
              ERROR_SUCCESS);
    wchar_t desc[64] = {};
    DWORD size = sizeof desc;
    EXPECT_EQ(RegQueryValueExW(key.get(), L"AdapterDesc", nullptr, nullptr, reinterpret_cast<BYTE*>(desc), &size),
              ERROR_SUCCESS);
    // The driver writes the scenario's card name into AdapterDesc.
    EXPECT_STREQ(desc, L"Sim ULPS card");
    // The program turns ULPS off. The journal's ulps=0 after the restart shows that the tool read
    // the value again rather than using the scenario's 1.
    const DWORD off = 0;
    ASSERT_EQ(RegSetValueExW(key.get(), L"EnableUlps", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off),
              ERROR_SUCCESS);
    EXPECT_EQ(Run(L"devcon86.exe", L"restart *DEV_67DF*").exitCode, 0u);
    EXPECT_EQ(JournalTexts().back(), "devcon86 restart pattern=*DEV_67DF* status=0 matched=card0 ulps=0");
    {
        Library adlLib(L"atiadlxx.dll");
        ASSERT_EQ(adlLib.Get<AdlMainControlCreateFn>(kAdlMainControlCreate)(Allocate, 1), kAdlOk);
    }
    EXPECT_EQ(sim::ReadUlps(0), 0) << "the driver keeps a value the program changed";
    // Closes the key before deleting it. RegDeleteKeyW removes only keys without subkeys, so the
    // card's key goes first and then its parent, which is the path cut at the last backslash.
    key.reset();
    const std::wstring path = sim::UlpsKeyPath(0);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.substr(0, path.find_last_of(L'\\')).c_str());
}

TEST_F(SimToolsTest, StateToolSetEditsScenarioAndResetPowersOnAfresh)
{
    // The id line ends in a # comment, and show and check must still read the file after set
    // rewrites it.
    WriteScenario("[card0]\nid = 10DE_1B80   # the card\nload = 10\n");
    // One set call carrying two key=value pairs. The expected journal below holds a separate line
    // for each.
    EXPECT_EQ(Run(L"vantrel-simctl.exe", L"set card0.load=95 faults.i2c_fail=0.5").exitCode, 0u);
    const ProcessResult show = Run(L"vantrel-simctl.exe", L"show");
    EXPECT_NE(show.output.find("load=95%"), std::string::npos) << show.output;
    EXPECT_NE(show.output.find("i2c_fail:0.5"), std::string::npos) << show.output;
    // A key without =, and an unknown command, both exit with 2. Neither shows up in the simctl
    // journal.
    EXPECT_EQ(Run(L"vantrel-simctl.exe", L"set card0.load").exitCode, 2u);
    EXPECT_EQ(Run(L"vantrel-simctl.exe", L"frobnicate").exitCode, 2u);
    EXPECT_EQ(Run(L"vantrel-simctl.exe", L"check").exitCode, 0u);
    // set accepts a key it does not know (exit 0). check then fails with 1 and names that key.
    EXPECT_EQ(Run(L"vantrel-simctl.exe", L"set card0.colour=red").exitCode, 0u);
    const ProcessResult check = Run(L"vantrel-simctl.exe", L"check");
    EXPECT_EQ(check.exitCode, 1u);
    EXPECT_NE(check.output.find("card0.colour"), std::string::npos) << check.output;

    // reset deletes the state file, so the next reader starts from the scenario alone.
    EXPECT_EQ(Run(L"vantrel-simctl.exe", L"reset").exitCode, 0u);
    EXPECT_EQ(GetFileAttributesW((Folder() + L"\\scenario.state").c_str()), INVALID_FILE_ATTRIBUTES);
    const std::vector<std::string> simctl = JournalOf("simctl");
    EXPECT_EQ(simctl, (std::vector<std::string>{"simctl set key=card0.load value=95 status=0",
                                                 "simctl set key=faults.i2c_fail value=0.5 status=0",
                                                 "simctl set key=card0.colour value=red status=0",
                                                 "simctl reset status=0"}));
}

TEST_F(SimToolsTest, ProcessesChangingTheMachineAtOnceLoseNothing)
{
    WriteScenario("[card0]\nid = 1002_67DF\n");
    Library adlLib(L"atiadlxx.dll");
    ASSERT_EQ(adlLib.Get<AdlMainControlCreateFn>(kAdlMainControlCreate)(Allocate, 1), kAdlOk);
    const auto i2c = adlLib.Get<AdlDisplayWriteAndReadI2cFn>(kAdlDisplayWriteAndReadI2c);
    // Four state tools edit the scenario while this process writes registers.
    std::vector<std::thread> tools;
    for (int i = 0; i < 4; ++i) {
        // Each of the four processes sets the load of card1 to card4, which the scenario does not
        // have, to 50 to 53. The later show of 5 cards proves that no process's edit was lost.
        tools.emplace_back([this, i] {
            const std::wstring arg = L"set card" + std::to_wstring(i + 1) + L".load=" + std::to_wstring(50 + i);
            EXPECT_EQ(Run(L"vantrel-simctl.exe", arg).exitCode, 0u);
        });
    }
    // Meanwhile, 40 I2C writes go to registers 0xA0 to 0xC7, each holding its own offset from
    // 0xA0, so every register can be checked on readback.
    for (int r = 0; r < 40; ++r) {
        AdlWrite(i2c, 0, static_cast<uint8_t>(0xA0 + r), static_cast<uint8_t>(r));
    }
    for (std::thread& t : tools) {
        t.join();
    }
    for (int r = 0; r < 40; ++r) {
        EXPECT_EQ(AdlRead(i2c, 0, static_cast<uint8_t>(0xA0 + r)), r);
    }
    const ProcessResult show = Run(L"vantrel-simctl.exe", L"show");
    EXPECT_NE(show.output.find("machine: 5 card(s)"), std::string::npos) << show.output;
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(show.output.find("load=" + std::to_string(50 + i) + "%"), std::string::npos) << show.output;
    }
    EXPECT_EQ(JournalOf("simctl").size(), 4u);
    // 82 ADL lines: the load and ADL_Main_Control_Create, plus 40 writes and 40 reads.
    EXPECT_EQ(JournalOf("atiadlxx").size(), 2u + 80u);
}

// The whole card, as the program will use it.
TEST_F(SimToolsTest, BothLibrariesDriveTheCardAndTheStateToolShowsItLive)
{
    // time_scale = 20 makes each real Sleep(2000) worth 40 simulated seconds.
    WriteScenario("[sim]\ntime_scale = 20\n"
                  "[card0]\nid = 1002_67DF\nload = 10\n"
                  "[card1]\nid = 10DE_1B80\nload = 10\n");
    Library adlLib(L"atiadlxx.dll");
    Library nvLib(L"nvapi.dll");
    ASSERT_TRUE(adlLib);
    ASSERT_TRUE(nvLib);
    ASSERT_EQ(adlLib.Get<AdlMainControlCreateFn>(kAdlMainControlCreate)(Allocate, 1), kAdlOk);
    const auto query = nvLib.Get<NvQueryInterfaceFn>(kNvApiQueryInterfaceName);
    ASSERT_EQ(reinterpret_cast<NvInitializeFn>(query(kNvIdInitialize))(), kNvOk);
    NvPhysicalGpuHandle gpus[kNvMaxPhysicalGpus] = {};
    uint32_t count = 0;
    ASSERT_EQ(reinterpret_cast<NvEnumPhysicalGPUsFn>(query(kNvIdEnumPhysicalGPUs))(gpus, &count), kNvOk);
    const auto adlTemperature = adlLib.Get<AdlOverdrive5TemperatureGetFn>(kAdlOverdrive5TemperatureGet);
    const auto nvThermal = reinterpret_cast<NvGpuGetThermalSettingsFn>(query(kNvIdGpuGetThermalSettings));
    const auto i2c = adlLib.Get<AdlDisplayWriteAndReadI2cFn>(kAdlDisplayWriteAndReadI2c);
    // The ADL reading is divided by 1000 to get whole degrees, comparable with the NvAPI sensor
    // reading.
    auto amdTemperature = [&] {
        AdlTemperatureRecord t{8, 0};
        EXPECT_EQ(adlTemperature(0, 0, &t), kAdlOk);
        return t.iTemperature / 1000;
    };
    auto nvTemperature = [&] {
        NvThermalSettingsRecord t{};
        t.version = kNvThermalSettingsVersion;
        EXPECT_EQ(nvThermal(gpus[0], 0, &t), kNvOk);
        return t.sensor[0].currentTemp;
    };
    const int amdIdle = amdTemperature();
    const int nvIdle = nvTemperature();

    // Load up the AMD card while this process holds both libraries.
    EXPECT_EQ(RunProgram(StandinsFolder() + L"\\vantrel-simctl.exe", L"set card0.load=100").exitCode, 0u);
    Sleep(2000);  // 40 simulated seconds
    const int amdBusy = amdTemperature();
    // Load at 100 % raises the AMD card by at least 15 degrees, while the other card, whose load
    // is unchanged, stays within 2.
    EXPECT_GE(amdBusy, amdIdle + 15);
    EXPECT_LE(std::abs(nvTemperature() - nvIdle), 2);

    // Fan 1 to 30 % and fan 2 slow: hotter; then both full: cooler.
    const auto fanSet = adlLib.Get<AdlOverdrive5FanSpeedSetFn>(kAdlOverdrive5FanSpeedSet);
    AdlFanSpeedValueRecord slow{0, kAdlFanSpeedTypePercent, 30, kAdlFanSpeedFlagUserDefined};
    ASSERT_EQ(fanSet(0, 0, &slow), kAdlOk);
    AdlWrite(i2c, 0, kRegFan2Mode, kFan2ModeManual);
    AdlWrite(i2c, 0, kRegFan2Duty, 77);
    Sleep(2000);
    const int hot = amdTemperature();
    EXPECT_GE(hot, amdBusy + 5);
    // Reads the high then the low tachometer register, and sim::RpmFromTachRegisters turns the
    // pair into rpm.
    const float slowRpm = sim::RpmFromTachRegisters(AdlRead(i2c, 0, kRegTachCountHigh), AdlRead(i2c, 0, kRegTachCountLow));
    EXPECT_NEAR(slowRpm, 77 / 255.0 * 3200, 60);

    AdlFanSpeedValueRecord full{0, kAdlFanSpeedTypePercent, 100, kAdlFanSpeedFlagUserDefined};
    ASSERT_EQ(fanSet(0, 0, &full), kAdlOk);
    AdlWrite(i2c, 0, kRegFan2Duty, 255);
    // Meanwhile the NVIDIA card: fan 1 to 80 %, fan 2 to a fixed duty of 200.
    NvCoolerLevelsRecord levels{};
    levels.version = kNvCoolerLevelsVersion;
    levels.cooler[0] = {80, kNvCoolerPolicyManual};
    ASSERT_EQ(reinterpret_cast<NvGpuSetCoolerLevelsFn>(query(kNvIdGpuSetCoolerLevels))(
                  gpus[0], kNvCoolerLevelsCoolerArgument, &levels),
              kNvOk);
    // Builds the fan-controller record with FanControllerI2cRecord and calls the entry that query
    // returns for the given id, passing a count of one.
    auto nvTransfer = [&](uint32_t id, uint8_t reg, uint8_t* data) {
        NvI2cRecord r = FanControllerI2cRecord(&reg, data);
        uint32_t one = 1;
        return reinterpret_cast<NvI2cReadFn>(query(id))(gpus[0], &r, &one);
    };
    uint8_t manual = kFan2ModeManual;
    uint8_t duty = 200;
    ASSERT_EQ(nvTransfer(kNvIdI2cWrite, kRegFan2Mode, &manual), kNvOk);
    ASSERT_EQ(nvTransfer(kNvIdI2cWrite, kRegFan2Duty, &duty), kNvOk);
    Sleep(2000);
    uint8_t hi = 0;
    uint8_t lo = 0;
    ASSERT_EQ(nvTransfer(kNvIdI2cRead, kRegTachCountHigh, &hi), kNvOk);
    ASSERT_EQ(nvTransfer(kNvIdI2cRead, kRegTachCountLow, &lo), kNvOk);
    // A duty of 200 should give 200/255 × 3200 ≈ 2510 rpm.
    EXPECT_NEAR(sim::RpmFromTachRegisters(hi, lo), 200 / 255.0 * 3200, 60);
    // With both AMD fans at full, the card must cool at least 10 degrees below the hot reading.
    EXPECT_LE(amdTemperature(), hot - 10);
    const float fullRpm = sim::RpmFromTachRegisters(AdlRead(i2c, 0, kRegTachCountHigh), AdlRead(i2c, 0, kRegTachCountLow));
    EXPECT_NEAR(fullRpm, 3200, 60) << "the tachometer followed fan 2";

    // The state tool sees what this process did.
    const ProcessResult show = RunProgram(StandinsFolder() + L"\\vantrel-simctl.exe", L"show");
    EXPECT_EQ(show.exitCode, 0u);
    EXPECT_NE(show.output.find("fan1  manual 100 %"), std::string::npos) << show.output;
    EXPECT_NE(show.output.find("fan2  manual 100 %"), std::string::npos) << show.output;
    EXPECT_NE(show.output.find("load=100%"), std::string::npos) << show.output;
    EXPECT_NE(show.output.find("fan1  manual  80 %"), std::string::npos) << show.output;
    // The other card's fan 2 duty of 200 shows as 78 %, since 200/255 is about 78.4 %.
    EXPECT_NE(show.output.find("fan2  manual  78 %"), std::string::npos) << show.output;

    // Every call of this test is in the journal, in order, whichever process made it.
    const std::vector<sim::JournalLine> journal = Journal();
    std::vector<std::string> calls;
    for (const sim::JournalLine& line : journal) {
        // QueryInterface lookups are dropped, so the list holds only the calls the test itself
        // made.
        if (line.Call() != "nvapi_QueryInterface") {
            calls.push_back(line.Library() + " " + line.Call());
        }
    }
    // The simctl set from another process sits between two temperature reads, which shows that the
    // lines are in time order across processes. The final show leaves no line.
    const std::vector<std::string> expected = {
        "atiadlxx load", "nvapi load",
        "atiadlxx ADL_Main_Control_Create", "nvapi NvAPI_Initialize", "nvapi NvAPI_EnumPhysicalGPUs",
        "atiadlxx ADL_Overdrive5_Temperature_Get", "nvapi NvAPI_GPU_GetThermalSettings",
        "simctl set",
        "atiadlxx ADL_Overdrive5_Temperature_Get", "nvapi NvAPI_GPU_GetThermalSettings",
        "atiadlxx ADL_Overdrive5_FanSpeed_Set",
        "atiadlxx ADL_Display_WriteAndReadI2C", "atiadlxx ADL_Display_WriteAndReadI2C",
        "atiadlxx ADL_Overdrive5_Temperature_Get",
        "atiadlxx ADL_Display_WriteAndReadI2C", "atiadlxx ADL_Display_WriteAndReadI2C",
        "atiadlxx ADL_Overdrive5_FanSpeed_Set",
        "atiadlxx ADL_Display_WriteAndReadI2C",
        "nvapi NvAPI_GPU_SetCoolerLevels", "nvapi NvAPI_I2CWrite", "nvapi NvAPI_I2CWrite",
        "nvapi NvAPI_I2CRead", "nvapi NvAPI_I2CRead",
        "atiadlxx ADL_Overdrive5_Temperature_Get",
        "atiadlxx ADL_Display_WriteAndReadI2C", "atiadlxx ADL_Display_WriteAndReadI2C",
    };
    EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace simtest

namespace simtest {
namespace {

// Restores one environment variable when the test ends.
class ScopedEnvironment {
public:
    // Saves the current value only when GetEnvironmentVariableW returns a length between 1 and
    // 1023. Otherwise the destructor passes null, which deletes the variable.
    ScopedEnvironment(const wchar_t* name, const wchar_t* value) : name_(name)
    {
        wchar_t old[1024];
        const DWORD n = GetEnvironmentVariableW(name, old, 1024);
        had_ = n > 0 && n < 1024;
        if (had_) {
            old_ = old;
        }
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedEnvironment() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

private:
    // Only the pointer is kept, so the name must outlive this object; string literals do here.
    const wchar_t* name_;
    bool had_ = false;
    std::wstring old_;
};

TEST_F(SimToolsTest, WholeFileReplacementLeavesNoCopyBehindWhenItFails)
{
    const std::wstring file = Folder() + L"\\whole.txt";
    // Two replacements in a row must leave the second text and no .new sibling.
    ASSERT_TRUE(sim::ReplaceWholeFile(file, "first"));
    ASSERT_TRUE(sim::ReplaceWholeFile(file, "second"));
    std::string text;
    ASSERT_TRUE(sim::ReadWholeFile(file, &text));
    EXPECT_EQ(text, "second");
    EXPECT_EQ(GetFileAttributesW((file + L".new").c_str()), INVALID_FILE_ATTRIBUTES);

    // A folder in the way: the copy is written but cannot be moved into place.
    const std::wstring blocked = Folder() + L"\\blocked";
    // A directory at the target path lets the .new copy be written but not moved into place. The
    // call must return false and remove the copy.
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    EXPECT_FALSE(sim::ReplaceWholeFile(blocked, "text"));
    EXPECT_EQ(GetFileAttributesW((blocked + L".new").c_str()), INVALID_FILE_ATTRIBUTES);
    RemoveDirectoryW(blocked.c_str());
    DeleteFileW((blocked + L".new").c_str());
    DeleteFileW(file.c_str());
}

// A Unix scenario path maps onto Z: with backslashes. Unless set, state and journal default to the
// scenario path with its extension swapped, so scenario.ini becomes scenario.state, while
// C:\sim.d\cards gains .state and the dot in sim.d is not taken as an extension.
TEST(SimPaths, EnvironmentUnixPathsAndDefaults)
{
    struct Case {
        const wchar_t* scenario;
        const wchar_t* state;
        const wchar_t* journal;
        std::wstring wantScenario, wantState, wantJournal;
    };
    // The folder sim::ModuleFolder gives for a null module, used as the base when no variable is
    // set.
    const std::wstring own = sim::ModuleFolder(nullptr);
    const Case cases[] = {
        {L"/tmp/machine/scenario.ini", nullptr, nullptr, L"Z:\\tmp\\machine\\scenario.ini",
         L"Z:\\tmp\\machine\\scenario.state", L"Z:\\tmp\\machine\\scenario.journal"},
        {L"C:\\sim.d\\cards", nullptr, nullptr, L"C:\\sim.d\\cards", L"C:\\sim.d\\cards.state",
         L"C:\\sim.d\\cards.journal"},
        {L"C:\\a\\s.ini", L"C:\\b\\x.st", L"/tmp/j.log", L"C:\\a\\s.ini", L"C:\\b\\x.st", L"Z:\\tmp\\j.log"},
        {nullptr, nullptr, nullptr, own + L"\\vantrel-sim.ini", own + L"\\vantrel-sim.state",
         own + L"\\vantrel-sim.journal"},
    };
    for (const Case& c : cases) {
        // The three variables are restored at the end of each iteration, so no case's settings
        // leak into the next. A null value leaves a variable unset.
        ScopedEnvironment scenario(L"VANTREL_SIM_SCENARIO", c.scenario);
        ScopedEnvironment state(L"VANTREL_SIM_STATE", c.state);
        ScopedEnvironment journal(L"VANTREL_SIM_JOURNAL", c.journal);
        const sim::SimPaths paths = sim::ResolveSimPaths(nullptr);
        EXPECT_EQ(paths.scenario, c.wantScenario);
        EXPECT_EQ(paths.state, c.wantState);
        EXPECT_EQ(paths.journal, c.wantJournal);
    }
}

}  // namespace
}  // namespace simtest
