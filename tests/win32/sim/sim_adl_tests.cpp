// The simulated display library as the AMD back-end meets it: loaded by name
// from the system folder, every entry point, record checks, injected faults and
// the journal lines.
#include <chrono>
#include <cstdlib>
#include <functional>

#include "SimTestSupport.h"
#include "gpu/amd/AdlDefs.h"
#include "gpu/fancontroller/ControllerRegisters.h"
#include "sim/FanControllerChip.h"

namespace simtest {
namespace {

// The allocation callback passed to the create call. The tests release memory returned through it,
// such as the Crossfire list, with std::free.
void* VANTREL_ADL_CALLBACK Allocate(int32_t bytes)
{
    return std::malloc(static_cast<size_t>(bytes));
}

struct Adl {
    // Loads the named simulated library. Each accessor below looks its entry point up afresh and
    // yields null when the export is missing.
    explicit Adl(const wchar_t* name = L"atiadlxx.dll") : lib(name) {}
    Library lib;
    AdlMainControlCreateFn create() const { return lib.Get<AdlMainControlCreateFn>(kAdlMainControlCreate); }
    AdlMainControlDestroyFn destroy() const { return lib.Get<AdlMainControlDestroyFn>(kAdlMainControlDestroy); }
    AdlAdapterNumberOfAdaptersGetFn count() const
    {
        return lib.Get<AdlAdapterNumberOfAdaptersGetFn>(kAdlAdapterNumberOfAdaptersGet);
    }
    AdlAdapterAdapterInfoGetFn info() const { return lib.Get<AdlAdapterAdapterInfoGetFn>(kAdlAdapterAdapterInfoGet); }
    AdlAdapterActiveGetFn active() const { return lib.Get<AdlAdapterActiveGetFn>(kAdlAdapterActiveGet); }
    AdlAdapterVideoBiosInfoGetFn bios() const { return lib.Get<AdlAdapterVideoBiosInfoGetFn>(kAdlAdapterVideoBiosInfoGet); }
    AdlAdapterCrossfireCapsFn caps() const { return lib.Get<AdlAdapterCrossfireCapsFn>(kAdlAdapterCrossfireCaps); }
    AdlAdapterCrossfireGetFn crossfire() const { return lib.Get<AdlAdapterCrossfireGetFn>(kAdlAdapterCrossfireGet); }
    AdlOverdrive5TemperatureGetFn temperature() const
    {
        return lib.Get<AdlOverdrive5TemperatureGetFn>(kAdlOverdrive5TemperatureGet);
    }
    AdlOverdrive5FanSpeedInfoGetFn fanInfo() const
    {
        return lib.Get<AdlOverdrive5FanSpeedInfoGetFn>(kAdlOverdrive5FanSpeedInfoGet);
    }
    AdlOverdrive5FanSpeedGetFn fanGet() const { return lib.Get<AdlOverdrive5FanSpeedGetFn>(kAdlOverdrive5FanSpeedGet); }
    AdlOverdrive5FanSpeedSetFn fanSet() const { return lib.Get<AdlOverdrive5FanSpeedSetFn>(kAdlOverdrive5FanSpeedSet); }
    AdlOverdrive5FanSpeedToDefaultSetFn fanDefault() const
    {
        return lib.Get<AdlOverdrive5FanSpeedToDefaultSetFn>(kAdlOverdrive5FanSpeedToDefaultSet);
    }
    AdlDisplayWriteAndReadI2cFn i2c() const { return lib.Get<AdlDisplayWriteAndReadI2cFn>(kAdlDisplayWriteAndReadI2c); }

    // One single-byte transfer with the fan controller; byte is read into or written from,
    // depending on action.
    int32_t Transfer(int32_t adapter, int32_t action, uint8_t reg, uint8_t* byte) const
    {
        AdlI2cRecord r{kAdlI2cRecordSize, kAdlI2cLine, kFanControllerAddress, reg, action, kAdlI2cSpeed, 1, byte};
        return i2c()(adapter, &r);
    }
    // Read and Write turn a status other than OK into a test failure tagged with the register in
    // hex, and still return so that the test goes on.
    uint8_t Read(int32_t adapter, uint8_t reg) const
    {
        uint8_t byte = 0;
        EXPECT_EQ(Transfer(adapter, kAdlI2cActionRead, reg, &byte), kAdlOk) << std::hex << int(reg);
        return byte;
    }
    void Write(int32_t adapter, uint8_t reg, uint8_t value) const
    {
        EXPECT_EQ(Transfer(adapter, kAdlI2cActionWrite, reg, &value), kAdlOk) << std::hex << int(reg);
    }
    // Asks for fan 1 as a percentage with size 0 and the user-defined flag, the form the refusal
    // test accepts.
    int32_t Fan1Percent(int32_t adapter) const
    {
        AdlFanSpeedValueRecord v{0, kAdlFanSpeedTypePercent, 0, kAdlFanSpeedFlagUserDefined};
        EXPECT_EQ(fanGet()(adapter, 0, &v), kAdlOk);
        return v.iFanSpeed;
    }
};

using AdlLibraryTest = SimMachineTest;

TEST_F(AdlLibraryTest, InitialisationFindsAdaptersBiosAndCrossfire)
{
    WriteScenario(
        "[card0]\nid = 1002_67DF_0B37_1DA2\nactive = 0\nvbios = 113-FIRST\nname = Radeon RX 480\n"
        "[card1]\nid = 1002_6798\nvbios = 113-C9401100-101\ncrossfire_supported = 1\ncrossfire_enabled = 1\n"
        "[card2]\nid = 10DE_1B80\n");
    Adl adl;
    ASSERT_TRUE(adl.lib);
    ASSERT_EQ(adl.create()(Allocate, 1), kAdlOk);
    int32_t count = 0;
    ASSERT_EQ(adl.count()(&count), kAdlOk);
    ASSERT_EQ(count, 2) << "the NVIDIA card is not the display library's";
    std::vector<AdlAdapterInfoRecord> records(2);
    // The buffer length is two records' worth, which is journaled below as length=3144 (2 x 1572).
    ASSERT_EQ(adl.info()(records.data(), 2 * sizeof(AdlAdapterInfoRecord)), kAdlOk);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(records[i].iSize, 1572);
        EXPECT_EQ(records[i].iAdapterIndex, i);
        EXPECT_EQ(records[i].iVendorID, kAdlVendorIdAmd);
    }
    EXPECT_STREQ(records[0].strAdapterName, "Radeon RX 480");
    // The plug-and-play string is built from card1's id, with zero subsystem and revision because
    // that id gives only vendor and device.
    EXPECT_STREQ(records[1].strPNPString, "PCI\\VEN_1002&DEV_6798&SUBSYS_00000000&REV_00");
    int32_t active = 7;
    ASSERT_EQ(adl.active()(0, &active), kAdlOk);
    // card0 sets active = 0, while card1 leaves it unset and reads 1.
    EXPECT_EQ(active, 0);
    ASSERT_EQ(adl.active()(1, &active), kAdlOk);
    EXPECT_EQ(active, 1);
    AdlBiosInfoRecord bios{};
    ASSERT_EQ(adl.bios()(1, &bios), kAdlOk);
    EXPECT_STREQ(bios.strPartNumber, "113-C9401100-101");
    int32_t preferred = -1;
    int32_t combinations = -1;
    AdlCrossfireComb* list = nullptr;
    ASSERT_EQ(adl.caps()(1, &preferred, &combinations, &list), kAdlOk);
    ASSERT_EQ(combinations, 1);
    ASSERT_NE(list, nullptr) << "allocated through the callback";
    AdlCrossfireInfoRecord cf{};
    ASSERT_EQ(adl.crossfire()(1, list, &cf), kAdlOk);
    EXPECT_EQ(cf.iSupported, 1);
    EXPECT_EQ(cf.iState, 1);
    std::free(list);
    ASSERT_EQ(adl.destroy()(), kAdlOk);

    // The journal records each call in order with its arguments and results, and the load line
    // comes before every call.
    const std::vector<std::string> expected = {
        "atiadlxx load status=0",
        "atiadlxx ADL_Main_Control_Create callback=set connected=1 status=0",
        "atiadlxx ADL_Adapter_NumberOfAdapters_Get status=0 count=2",
        "atiadlxx ADL_Adapter_AdapterInfo_Get length=3144 status=0 records=2",
        "atiadlxx ADL_Adapter_Active_Get adapter=0 status=0 active=0",
        "atiadlxx ADL_Adapter_Active_Get adapter=1 status=0 active=1",
        "atiadlxx ADL_Adapter_VideoBiosInfo_Get adapter=1 status=0 part=113-C9401100-101",
        "atiadlxx ADL_Adapter_Crossfire_Caps adapter=1 status=0 preferred=0 count=1",
        "atiadlxx ADL_Adapter_Crossfire_Get adapter=1 combination=set status=0 error=0 state=1 supported=1",
        "atiadlxx ADL_Main_Control_Destroy status=0",
    };
    EXPECT_EQ(JournalOf("atiadlxx"), expected);
}

TEST_F(AdlLibraryTest, LogicalAdaptersShareTheirCardsBusNumberAndChip)
{
    WriteScenario("[card0]\nid=1002_67DF\nadl_entries=3\n[card1]\nid=10DE_1B80\n[card2]\nid=1002_6798\nadl_entries=2\n");
    Adl adl;
    ASSERT_EQ(adl.create()(Allocate, 1), kAdlOk);
    int32_t count = 0;
    ASSERT_EQ(adl.count()(&count), kAdlOk);
    // adl_entries makes one card appear as several adapters: 3 + 2 = 5, with the other vendor's
    // card left out between them.
    ASSERT_EQ(count, 5);
    std::vector<AdlAdapterInfoRecord> records(5);
    ASSERT_EQ(adl.info()(records.data(), 5 * sizeof(AdlAdapterInfoRecord)), kAdlOk);
    // The bus number follows the card's place in the scenario (card0 is bus 1, card2 is bus 3),
    // and only each card's first entry is active.
    const int32_t bus[5] = {1, 1, 1, 3, 3};
    const int32_t active[5] = {1, 0, 0, 1, 0};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(records[i].iAdapterIndex, i);
        EXPECT_EQ(records[i].iBusNumber, bus[i]) << i;
        int32_t flag = -1;
        ASSERT_EQ(adl.active()(i, &flag), kAdlOk);
        EXPECT_EQ(flag, active[i]) << i;
    }
    // Writing through adapter 2 and reading through adapter 0 shows one chip per card; adapter 3
    // belongs to card2 and keeps its own register value.
    adl.Write(2, 0x81, 0x5A);
    EXPECT_EQ(adl.Read(0, 0x81), 0x5A) << "entries of one card reach one chip";
    EXPECT_NE(adl.Read(3, 0x81), 0x5A);
}

TEST_F(AdlLibraryTest, CrossfireAbsentOrDisabled)
{
    WriteScenario("[card0]\nid=1002_67DF\n[card1]\nid=1002_67DF\ncrossfire_supported=1\n");
    Adl adl;
    ASSERT_EQ(adl.create()(Allocate, 1), kAdlOk);
    int32_t preferred = 0;
    int32_t combinations = -1;
    // list starts non-null so that the check below shows caps setting it to null when there is no
    // combination.
    AdlCrossfireComb* list = reinterpret_cast<AdlCrossfireComb*>(&preferred);
    ASSERT_EQ(adl.caps()(0, &preferred, &combinations, &list), kAdlOk);
    EXPECT_EQ(combinations, 0);
    EXPECT_EQ(list, nullptr);
    AdlCrossfireInfoRecord cf{};
    // With a null combination the Crossfire query must fail.
    EXPECT_NE(adl.crossfire()(0, list, &cf), kAdlOk) << "no combination to ask about";
    ASSERT_EQ(adl.caps()(1, &preferred, &combinations, &list), kAdlOk);
    ASSERT_EQ(adl.crossfire()(1, list, &cf), kAdlOk);
    EXPECT_EQ(cf.iSupported, 1);
    EXPECT_EQ(cf.iState, 0) << "supported but not enabled";
    std::free(list);
}

TEST_F(AdlLibraryTest, RejectsWrongSizesIndicesAndMissingContext)
{
    WriteScenario("[card0]\nid=1002_67DF\n");
    Adl adl;
    struct Case {
        const char* what;
        std::function<int32_t()> call;
        int32_t status;
        const char* reason;
    };
    int32_t n = 0;
    uint8_t byte = 0;
    // 8 is the accepted temperature record size; shortTemperature's 4 is not.
    AdlTemperatureRecord temperature{8, 0};
    AdlTemperatureRecord shortTemperature{4, 0};
    AdlFanSpeedInfoRecord shortInfo{16, 0, 0, 0, 0, 0};
    AdlFanSpeedValueRecord oddValue{8, kAdlFanSpeedTypePercent, 0, 1};
    AdlFanSpeedValueRecord tooFast{0, kAdlFanSpeedTypePercent, 101, 1};
    AdlI2cRecord shortI2c{28, 1, 0x5C, 0x60, kAdlI2cActionRead, 10, 1, &byte};
    AdlI2cRecord oddAction{32, 1, 0x5C, 0x60, 3, 10, 1, &byte};
    AdlI2cRecord twoBytes{32, 1, 0x5C, 0x60, kAdlI2cActionRead, 10, 2, &byte};
    AdlI2cRecord noBuffer{32, 1, 0x5C, 0x60, kAdlI2cActionRead, 10, 1, nullptr};
    AdlI2cRecord otherLine{32, 2, 0x5C, 0x60, kAdlI2cActionRead, 10, 1, &byte};
    AdlI2cRecord otherAddress{32, 1, 0x5E, 0x60, kAdlI2cActionRead, 10, 1, &byte};
    // Before create, every entry point answers -2 because there is no context, and a create call
    // with a null callback is refused as a null pointer.
    const Case beforeCreate[] = {
        {"count", [&] { return adl.count()(&n); }, -2, "no-context"},
        {"temperature", [&] { return adl.temperature()(0, 0, &temperature); }, -2, "no-context"},
        {"destroy", [&] { return adl.destroy()(); }, -2, "no-context"},
        {"create without callback", [&] { return adl.create()(nullptr, 1); }, -9, "null-pointer"},
    };
    const Case afterCreate[] = {
        {"adapter -1", [&] { return adl.temperature()(-1, 0, &temperature); }, -5, "bad-index"},
        {"adapter 1", [&] { int32_t a = 0; return adl.active()(1, &a); }, -5, "bad-index"},
        {"controller 1", [&] { return adl.temperature()(0, 1, &temperature); }, -6, "bad-index"},
        {"temperature size 4", [&] { return adl.temperature()(0, 0, &shortTemperature); }, -4, "bad-size"},
        {"fan info size 16", [&] { return adl.fanInfo()(0, 0, &shortInfo); }, -4, "bad-size"},
        {"fan value size 8", [&] { return adl.fanGet()(0, 0, &oddValue); }, -4, "bad-size"},
        {"fan 101 %", [&] { return adl.fanSet()(0, 0, &tooFast); }, -3, "bad-argument"},
        {"info too short", [&] { AdlAdapterInfoRecord r{}; return adl.info()(&r, 1000); }, -4, "bad-size"},
        {"count null", [&] { return adl.count()(nullptr); }, -9, "null-pointer"},
        {"I2C size 28", [&] { return adl.i2c()(0, &shortI2c); }, -4, "bad-size"},
        {"I2C action 3", [&] { return adl.i2c()(0, &oddAction); }, -3, "bad-argument"},
        {"I2C two bytes", [&] { return adl.i2c()(0, &twoBytes); }, -3, "bad-argument"},
        {"I2C no buffer", [&] { return adl.i2c()(0, &noBuffer); }, -9, "null-pointer"},
        {"I2C line 2", [&] { return adl.i2c()(0, &otherLine); }, -1, "no-device"},
        {"I2C address 0x5E", [&] { return adl.i2c()(0, &otherAddress); }, -1, "no-device"},
    };
    // Checks the returned status, and that the newest journal line records that same status and
    // reason.
    auto check = [&](const Case& c) {
        EXPECT_EQ(c.call(), c.status) << c.what;
        const std::vector<sim::JournalLine> journal = Journal();
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back().Get("status"), std::to_string(c.status)) << c.what;
        EXPECT_EQ(journal.back().Get("reason"), c.reason) << c.what;
    };
    for (const Case& c : beforeCreate) {
        check(c);
    }
    ASSERT_EQ(adl.create()(Allocate, 1), kAdlOk);
    for (const Case& c : afterCreate) {
        check(c);
    }
    // The program's own forms pass: fan value size 0, temperature size 8.
    AdlFanSpeedValueRecord programValue{0, kAdlFanSpeedTypePercent, 0, 1};
    EXPECT_EQ(adl.fanGet()(0, 0, &programValue), kAdlOk);
    EXPECT_EQ(adl.temperature()(0, 0, &temperature), kAdlOk);
}

// Every value the program fills in is the only one taken: a wrong one is refused
// with the library's bad-argument or bad-size status, and the journal shows it.
TEST_F(AdlLibraryTest, RefusesValuesTheProgramNeverSends)
{
    WriteScenario("[card0]\nid=1002_67DF\ngpu_temp = 62.5\n");
    Adl adl;
    ASSERT_EQ(adl.create()(Allocate, 1), kAdlOk);
    // Read before the refusals, to show afterwards that none of them changed fan 1.
    const int32_t driverPercent = adl.Fan1Percent(0);
    uint8_t mode = kFan2ModeManual;
    auto fanValue = [](int32_t size, int32_t type, int32_t speed, int32_t flags) {
        return AdlFanSpeedValueRecord{size, type, speed, flags};
    };
    auto i2cAtSpeed = [&](int32_t speed) {
        return AdlI2cRecord{kAdlI2cRecordSize, kAdlI2cLine, kFanControllerAddress, kRegFan2Mode,
                            kAdlI2cActionWrite, speed, 1, &mode};
    };
    // Each refusal names the journal field that must carry the rejected value; for example, the
    // info call with 1573 bytes logs length=1573.
    ExpectRefused({
        {"create for all adapters", [&] { return adl.create()(Allocate, 0); }, -3, "bad-argument", "connected", "0"},
        {"create with 2", [&] { return adl.create()(Allocate, 2); }, -3, "bad-argument", "connected", "2"},
        {"information for two records", [&] { AdlAdapterInfoRecord r[2]{}; return adl.info()(r, 2 * 1572); },
         -4, "bad-size", "length", "3144"},
        {"information one byte long", [&] { AdlAdapterInfoRecord r[2]{}; return adl.info()(r, 1573); },
         -4, "bad-size", "length", "1573"},
        {"read, value size 16", [&] { auto v = fanValue(16, 1, 0, 1); return adl.fanGet()(0, 0, &v); },
         -4, "bad-size", "size", "16"},
        {"set, value size 16", [&] { auto v = fanValue(16, 1, 50, 1); return adl.fanSet()(0, 0, &v); },
         -4, "bad-size", "size", "16"},
        {"read in rpm", [&] { auto v = fanValue(0, 2, 0, 1); return adl.fanGet()(0, 0, &v); },
         -3, "bad-argument", "type", "2"},
        {"set in rpm", [&] { auto v = fanValue(0, 2, 1500, 1); return adl.fanSet()(0, 0, &v); },
         -3, "bad-argument", "type", "2"},
        {"set, flags 0", [&] { auto v = fanValue(0, 1, 90, 0); return adl.fanSet()(0, 0, &v); },
         -3, "bad-argument", "flags", "0"},
        {"set, flags 2", [&] { auto v = fanValue(0, 1, 90, 2); return adl.fanSet()(0, 0, &v); },
         -3, "bad-argument", "flags", "2"},
        {"I2C speed 0", [&] { auto r = i2cAtSpeed(0); return adl.i2c()(0, &r); }, -3, "bad-argument", "speed", "0"},
        {"I2C speed 100", [&] { auto r = i2cAtSpeed(100); return adl.i2c()(0, &r); },
         -3, "bad-argument", "speed", "100"},
    });
    // Refused calls changed nothing: the context still serves, fan 1 is still the
    // driver's and fan 2 still automatic.
    EXPECT_EQ(adl.Fan1Percent(0), driverPercent);
    EXPECT_EQ(adl.Read(0, kRegFan2Mode), kFan2ModeAutomatic);
    AdlAdapterInfoRecord one{};
    // Exactly 1572 bytes, one record for the scenario's single adapter, is accepted where 3144 and
    // 1573 were refused.
    EXPECT_EQ(adl.info()(&one, 1572), kAdlOk) << "exactly one record per adapter";
}

TEST_F(AdlLibraryTest, FanOneTemperatureAndControllerRegisters)
{
    WriteScenario("[card0]\nid=1002_67DF\ngpu_temp = 62.5\ncurve = 30 40 50 60 / 10 20 30 40\n");
    Adl adl;
    ASSERT_EQ(adl.create()(Allocate, 1), kAdlOk);
    AdlTemperatureRecord t{8, 0};
    ASSERT_EQ(adl.temperature()(0, 0, &t), kAdlOk);
    // Temperatures come in thousandths of a degree, so 62.5 gives 62500.
    EXPECT_EQ(t.iTemperature, 62500);

    EXPECT_EQ(adl.Fan1Percent(0), 65) << "the driver's own curve at 62.5 C";
    // A user-defined set overrides the driver's value until the to-default call restores it.
    AdlFanSpeedValueRecord set{0, kAdlFanSpeedTypePercent, 40, kAdlFanSpeedFlagUserDefined};
    ASSERT_EQ(adl.fanSet()(0, 0, &set), kAdlOk);
    EXPECT_EQ(adl.Fan1Percent(0), 40);
    ASSERT_EQ(adl.fanDefault()(0, 0), kAdlOk);
    EXPECT_EQ(adl.Fan1Percent(0), 65);
    AdlFanSpeedInfoRecord info{24, 0, 0, 0, 0, 0};
    ASSERT_EQ(adl.fanInfo()(0, 0, &info), kAdlOk);
    EXPECT_EQ(info.iMaxPercent, 100);

    EXPECT_EQ(adl.Read(0, kRegFan2Mode), kFan2ModeAutomatic);
    // The scenario's curve line lands in the controller's registers: the four values before the
    // slash go to 0x80-0x83 and the four after to 0x85-0x88.
    const uint8_t curve[8] = {30, 40, 50, 60, 10, 20, 30, 40};
    const uint8_t regs[8] = {0x80, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(adl.Read(0, regs[i]), curve[i]);
    }
    adl.Write(0, kRegFan2Mode, kFan2ModeManual);
    adl.Write(0, kRegFan2Duty, 0xC8);
    EXPECT_EQ(adl.Read(0, kRegFan2Duty), 0xC8);
    adl.Write(0, 0x81, 0xF0);
    EXPECT_EQ(adl.Read(0, 0x81), 0xF0);

    const std::vector<std::string> lines = JournalOf("atiadlxx");
    // Only the last four lines are compared: two writes, each followed by its read. A write logs
    // its data before the status and a read after it, and the duty register shows as offset 0x60.
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "atiadlxx ADL_Display_WriteAndReadI2C adapter=0 size=32 line=1 address=0x5C offset=0x60 "
                        "action=write speed=10 datasize=1 data=0xC8 status=0",
                        "atiadlxx ADL_Display_WriteAndReadI2C adapter=0 size=32 line=1 address=0x5C offset=0x60 "
                        "action=read speed=10 datasize=1 status=0 data=0xC8",
                        "atiadlxx ADL_Display_WriteAndReadI2C adapter=0 size=32 line=1 address=0x5C offset=0x81 "
                        "action=write speed=10 datasize=1 data=0xF0 status=0",
                        "atiadlxx ADL_Display_WriteAndReadI2C adapter=0 size=32 line=1 address=0x5C offset=0x81 "
                        "action=read speed=10 datasize=1 status=0 data=0xF0",
                    }));
}

TEST_F(AdlLibraryTest, MissingEntryPointAndUnloadableFile)
{
    // unloadable makes the load of atiadlxx.dll fail, while missing hides one export from the
    // library that does load.
    WriteScenario("[faults]\nmissing = ADL_Overdrive5_FanSpeed_Get\nunloadable = atiadlxx.dll\n[card0]\n");
    Adl refused(L"atiadlxx.dll");
    EXPECT_FALSE(refused.lib);
    Adl fallback(L"atiadlxy.dll");
    ASSERT_TRUE(fallback.lib);
    // The fallback library lacks only the named export; the others still resolve.
    EXPECT_EQ(fallback.fanGet(), nullptr);
    EXPECT_NE(fallback.fanSet(), nullptr);
    EXPECT_NE(fallback.create(), nullptr);
    // The refused load is journaled with the injected reason, ahead of the fallback's successful
    // load.
    EXPECT_EQ(JournalTexts(), (std::vector<std::string>{"atiadlxx load status=-1 reason=injected",
                                                        "atiadlxy load status=0"}));
}

TEST_F(AdlLibraryTest, InjectedFailuresAndDelays)
{
    WriteScenario("[faults]\nfail = ADL_Main_Control_Create, ADL_Adapter_Active_Get=-8\n"
                  "slow = ADL_Overdrive5_Temperature_Get=400\n[card0]\n");
    Adl adl;
    // A fault with no status fails create with -1, while Active_Get names -8 explicitly.
    EXPECT_EQ(adl.create()(Allocate, 1), -1);
    int32_t count = 0;
    EXPECT_EQ(adl.count()(&count), -2) << "a failed creation leaves no context";
    // The scenario is rewritten without the create fault, and the same loaded library then lets
    // create succeed.
    WriteScenario("[faults]\nfail = ADL_Adapter_Active_Get=-8\nslow = ADL_Overdrive5_Temperature_Get=400\n[card0]\n");
    ASSERT_EQ(adl.create()(Allocate, 1), kAdlOk);
    int32_t active = 0;
    EXPECT_EQ(adl.active()(0, &active), -8);
    AdlTemperatureRecord t{8, 0};
    // The steady clock, not GetTickCount: Wine's tick count is refreshed by the
    // server and may lag behind under load.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(adl.temperature()(0, 0, &t), kAdlOk);
    // The slow fault delays the call by at least 400 ms yet it still succeeds, and its journal
    // line carries delay_ms=400.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    const std::vector<std::string> lines = JournalOf("atiadlxx");
    // lines[0] is the load line, so the failed create is lines[1]. Active_Get's failure is second
    // to last, just before the delayed temperature call.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "atiadlxx ADL_Main_Control_Create status=-1 reason=injected");
    EXPECT_EQ(lines[lines.size() - 2], "atiadlxx ADL_Adapter_Active_Get status=-8 reason=injected");
    EXPECT_NE(lines.back().find(" delay_ms=400"), std::string::npos) << lines.back();
}

TEST_F(AdlLibraryTest, TransferFaults)
{
    // chip = 0 leaves card0 without a controller, so its transfer fails as no-device. card1 has
    // one, but i2c_fail = 1 makes every transfer fail as a bus error.
    WriteScenario("[card0]\nchip = 0\n[card1]\n[faults]\ni2c_fail = 1\n");
    Adl adl;
    ASSERT_EQ(adl.create()(Allocate, 1), kAdlOk);
    uint8_t byte = 0x55;
    EXPECT_EQ(adl.Transfer(0, kAdlI2cActionRead, kRegBoardTemperature, &byte), kAdlError);
    EXPECT_EQ(Journal().back().Get("reason"), "no-device");
    EXPECT_EQ(adl.Transfer(1, kAdlI2cActionRead, kRegBoardTemperature, &byte), kAdlError);
    EXPECT_EQ(Journal().back().Get("reason"), "bus-error");
    EXPECT_EQ(byte, 0x55) << "a failed read leaves the buffer alone";

    // With i2c_fail = 0.5 the failures are random. The window of 10 to 50 out of 60 is wide enough
    // that an even rate practically always falls inside it.
    WriteScenario("[card0]\n[faults]\ni2c_fail = 0.5\n");
    int failures = 0;
    for (int i = 0; i < 60; ++i) {
        failures += adl.Transfer(0, kAdlI2cActionRead, kRegFan2Mode, &byte) != kAdlOk;
    }
    EXPECT_GT(failures, 10);
    EXPECT_LT(failures, 50);
}

}  // namespace
}  // namespace simtest
