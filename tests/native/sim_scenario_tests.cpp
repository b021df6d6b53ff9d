/*
 * Tests the scenario parser, which turns INI text into machine settings, a fault table and a list
 * of card descriptions. It also tests SetIniValue, which changes one key while keeping the rest of
 * the text. ParseScenario reports each rejected line as one warning and leaves that field at its
 * default, so the tests compare against default-constructed Scenario and CardScenario objects.
 * Cards are stored by the number in their section name.
 */
#include <gtest/gtest.h>

#include "sim/IniText.h"
#include "sim/Scenario.h"

namespace sim {
namespace {

TEST(SimScenario, ReadsEveryKindOfSetting)
{
    // Section and key names are matched without regard to case, as in [SIM] and Ambient. Both "#"
    // and ";" start comments, including after a value.
    const std::string text =
        "# machine\n"
        "[SIM]\n"
        "time_scale = 10\n"
        "Ambient = 30 ; warm room\n"
        "restart_ms = 200\n"
        "seed = 42\n"
        "[faults]\n"
        "missing = ADL_Adapter_Crossfire_Caps, 0x891FA0AE\n"
        "unloadable = atiadlxx.dll\n"
        "fail = ADL_Main_Control_Create NvAPI_EnumNvidiaDisplayHandle=-6\n"
        "i2c_fail = 0.25\n"
        "slow_ms = 5\n"
        "slow = ADL_Display_WriteAndReadI2C=300\n"
        "[card1]\n"
        "id = 10DE_13C0_3170_7E3A\n"
        "vbios_revision = 0x70\n"
        "display = 0\n"
        "[card0]\n"
        "id = 1002_67df\n"
        "name = Radeon RX 480\n"
        "active = no\n"
        "adl_entries = 3\n"
        "bus = 7\n"
        "vbios = 113-C9401100-101\n"
        "crossfire_supported = 1\n"
        "crossfire_enabled = yes\n"
        "ulps = 1\n"
        "load = 75\n"
        "gpu_temp = 65.5\n"
        "board_temp = ramp 40 90 60\n"
        "chip = 0\n"
        "curve = 30 40 50 60 / 10 20 30 40\n"
        "hybrid = 0\n"
        "fan2_max_rpm = 2300\n";
    std::vector<std::string> warnings;
    const Scenario s = ParseScenario(text, &warnings);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    EXPECT_EQ(s.timeScale, 10.0);
    EXPECT_EQ(s.ambient, 30.0);
    EXPECT_EQ(s.restartMs, 200);
    EXPECT_EQ(s.seed, 42u);
    // Missing names are split at commas and matched without regard to case.
    EXPECT_TRUE(s.faults.Missing("adl_adapter_crossfire_caps"));
    EXPECT_TRUE(s.faults.Missing("0x891FA0AE"));
    EXPECT_TRUE(s.faults.Unloadable("ATIADLXX.DLL"));
    int32_t status = 0;
    ASSERT_TRUE(s.faults.Fails("ADL_Main_Control_Create", &status));
    // A fail entry without "=status" gets status -1; entries are separated by spaces.
    EXPECT_EQ(status, -1);
    ASSERT_TRUE(s.faults.Fails("NvAPI_EnumNvidiaDisplayHandle", &status));
    EXPECT_EQ(status, -6);
    EXPECT_FALSE(s.faults.Fails("NvAPI_Initialize", &status));
    EXPECT_EQ(s.faults.i2cFailProbability, 0.25);
    // The per-function delay adds to the general slow_ms, 300 + 5 = 305. Functions not listed get
    // just the 5.
    EXPECT_EQ(s.faults.DelayMs("ADL_Display_WriteAndReadI2C"), 305);
    EXPECT_EQ(s.faults.DelayMs("ADL_Main_Control_Create"), 5);

    ASSERT_EQ(s.cards.size(), 2u);  // ordered by number, not by position in the file
    const CardScenario& amd = s.cards[0];
    // The identity is upper-cased, and the missing subsystem fields are filled with 0000.
    EXPECT_EQ(amd.Identity(), "1002_67DF_0000_0000");
    EXPECT_EQ(amd.driver, DriverKind::Adl);
    EXPECT_EQ(amd.name, "Radeon RX 480");
    EXPECT_FALSE(amd.active);
    EXPECT_EQ(amd.adlEntries, 3);
    EXPECT_EQ(amd.busNumber, 7);
    EXPECT_EQ(amd.vbiosPartNumber, "113-C9401100-101");
    EXPECT_TRUE(amd.crossfireSupported && amd.crossfireEnabled);
    EXPECT_EQ(amd.ulps, 1);
    EXPECT_EQ(amd.loadPercent, 75.0);
    EXPECT_EQ(amd.gpuTemperature.kind, TemperatureSetting::Kind::Fixed);
    // A plain number makes a Fixed temperature that ValueAt returns at any time.
    EXPECT_EQ(amd.gpuTemperature.ValueAt(100.0), 65.5);
    EXPECT_EQ(amd.boardTemperature.kind, TemperatureSetting::Kind::Ramp);
    EXPECT_FALSE(amd.chipPresent);
    EXPECT_EQ(amd.powerOnCurve.temperature[3], 60);
    EXPECT_EQ(amd.powerOnCurve.duty[0], 10);
    // A single hybrid key sets both fans.
    EXPECT_FALSE(amd.fan1.hybridStop);
    EXPECT_FALSE(amd.fan2.hybridStop);
    EXPECT_EQ(amd.fan2.maxRpm, 2300.0);

    const CardScenario& nv = s.cards[1];
    EXPECT_EQ(nv.driver, DriverKind::NvApi);
    // The hardware id is built from the four identity fields and a revision of 00.
    EXPECT_EQ(nv.HardwareId(), "PCI\\VEN_10DE&DEV_13C0&SUBSYS_31707E3A&REV_00");
    EXPECT_EQ(nv.vbiosRevision, 0x70u);
    EXPECT_FALSE(nv.display);
    // Keys left out keep their defaults: one ADL entry, the chip present, and a bus number of the
    // card's position plus one.
    EXPECT_EQ(nv.adlEntries, 1);
    EXPECT_EQ(nv.busNumber, 2) << "by default the card's position + 1";
    EXPECT_TRUE(nv.chipPresent);
}

TEST(SimScenario, DriverFollowsVendorUnlessGiven)
{
    const Scenario s = ParseScenario(
        "[card0]\nid=8086_1912\n[card1]\nid=8086_1912\ndriver=adl\n[card2]\nid=10de_1b80\n");
    ASSERT_EQ(s.cards.size(), 3u);
    // Vendor 8086 gets no driver unless a driver key names one; vendor 10de defaults to NvApi.
    EXPECT_EQ(s.cards[0].driver, DriverKind::None);
    EXPECT_EQ(s.cards[1].driver, DriverKind::Adl);
    EXPECT_EQ(s.cards[2].driver, DriverKind::NvApi);
}

TEST(SimScenario, BadValuesAreReportedAndLeaveDefaults)
{
    struct Case { const char* line; };
    // Each line breaks one rule, such as a value out of range, too few fields, a non-hex or signed
    // id part, a duty over 255, a number too large, NaN, or an unknown key. Each must give exactly
    // one warning and leave the card at its defaults.
    const Case cases[] = {
        {"load = 120"}, {"load = lots"}, {"id = 1002"}, {"id = 1002_XYZW"}, {"gpu_temp = ramp 40"},
        {"gpu_temp = hot"}, {"gpu_temp = 1e30"}, {"board_temp = ramp 40 nan 10"}, {"curve = 1 2 3 4"}, {"curve = 1 2 3 4 / 5 6 7 300"}, {"active = maybe"},
        {"colour = red"}, {"load = nan"}, {"id = -1_67DF"}, {"id = 1002_+67D"}, {"id = 1002_ 67D"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        const Scenario s = ParseScenario(std::string("[card0]\n") + c.line + "\n", &warnings);
        EXPECT_EQ(warnings.size(), 1u) << c.line;
        ASSERT_EQ(s.cards.size(), 1u);
        const CardScenario defaults;
        EXPECT_EQ(s.cards[0].loadPercent, defaults.loadPercent) << c.line;
        EXPECT_EQ(s.cards[0].Identity(), defaults.Identity()) << c.line;
        EXPECT_EQ(s.cards[0].gpuTemperature.kind, TemperatureSetting::Kind::Model) << c.line;
        EXPECT_EQ(s.cards[0].powerOnCurve.duty, FactoryCurve().duty) << c.line;
    }
    std::vector<std::string> warnings;
    ParseScenario("[gadgets]\nx=1\n[cardX]\ny=2\n", &warnings);
    // An unknown section and a card section without a number give one warning each, and the keys
    // inside them add no further warnings.
    EXPECT_EQ(warnings.size(), 2u);
}

TEST(SimScenario, FileSavedWithByteOrderMarkKeepsItsFirstSection)
{
    std::vector<std::string> warnings;
    // A UTF-8 byte order mark before the first section and CRLF line ends are both accepted
    // without warnings.
    const Scenario s = ParseScenario("\xEF\xBB\xBF[card0]\r\nid = 10DE_1B80\r\n", &warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(s.cards.size(), 1u);
    EXPECT_EQ(s.cards[0].driver, DriverKind::NvApi);
    // SetIniValue must keep the byte order mark in front of the first header, so that section is
    // still listed and the edit parses back.
    const std::string edited = SetIniValue("\xEF\xBB\xBF[card0]\nid = 10DE_1B80\n", "card0", "load", "90");
    EXPECT_EQ(ListIniSections(edited), std::vector<std::string>{"card0"});
    EXPECT_EQ(ParseScenario(edited).cards.at(0).loadPercent, 90.0);
}

TEST(SimScenario, NotANumberIsRefusedForMachineAndFaultSettings)
{
    const Scenario defaults;
    // NaN, including a signed NaN, is refused for machine and fault numbers just as for card
    // numbers.
    for (const char* line : {"[sim]\ntime_scale = nan", "[sim]\nrestart_ms = nan", "[sim]\nambient = -nan",
                             "[faults]\ni2c_fail = nan", "[faults]\nslow_ms = nan"}) {
        std::vector<std::string> warnings;
        const Scenario s = ParseScenario(std::string(line) + "\n", &warnings);
        EXPECT_EQ(warnings.size(), 1u) << line;
        EXPECT_EQ(s.timeScale, defaults.timeScale) << line;
        EXPECT_EQ(s.restartMs, defaults.restartMs) << line;
        EXPECT_EQ(s.ambient, defaults.ambient) << line;
        EXPECT_EQ(s.faults.i2cFailProbability, defaults.faults.i2cFailProbability) << line;
        EXPECT_EQ(s.faults.slowMs, defaults.faults.slowMs) << line;
    }
}

TEST(SimScenario, RampRunsThenHolds)
{
    TemperatureSetting ramp;
    ramp.kind = TemperatureSetting::Kind::Ramp;
    ramp.from = 40.0;
    ramp.to = 80.0;
    ramp.seconds = 20.0;
    EXPECT_EQ(ramp.ValueAt(-1.0), 40.0);
    // The ramp runs linearly over its seconds: 40 + 5 / 20 * 40 = 50. Before time 0 it holds the
    // start value, and past the end it holds the end value.
    EXPECT_EQ(ramp.ValueAt(5.0), 50.0);
    EXPECT_EQ(ramp.ValueAt(20.0), 80.0);
    EXPECT_EQ(ramp.ValueAt(1000.0), 80.0);
}

TEST(SimScenario, DefaultScenarioHasBothVendorsWithoutWarnings)
{
    std::vector<std::string> warnings;
    // The built-in text must parse with no warnings, listing the NvApi card first.
    const Scenario s = ParseScenario(DefaultScenarioText(), &warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(s.cards.size(), 2u);
    EXPECT_EQ(s.cards[0].driver, DriverKind::NvApi);
    EXPECT_EQ(s.cards[1].driver, DriverKind::Adl);
}

TEST(SimIniText, SetValueEditsInPlaceAddsKeysAndSections)
{
    const std::string text =
        "[card0]\n"
        "load = 10   # idle\n"
        "\n"
        "[card1]\n"
        "load = 20\n";
    struct Case { const char* section; const char* key; const char* value; const char* expected; };
    const Case cases[] = {
        {"card0", "LOAD", "90", "[card0]\nLOAD = 90  # idle\n\n[card1]\nload = 20\n"},
        {"card0", "chip", "0", "[card0]\nload = 10   # idle\nchip = 0\n\n[card1]\nload = 20\n"},
        {"card1", "load", "5", "[card0]\nload = 10   # idle\n\n[card1]\nload = 5\n"},
        {"faults", "i2c_fail", "1",
         "[card0]\nload = 10   # idle\n\n[card1]\nload = 20\n\n[faults]\ni2c_fail = 1\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SetIniValue(text, c.section, c.key, c.value), c.expected) << c.section << "." << c.key;
    }
    // Every edit parses back to the value set.
    const std::string edited = SetIniValue(text, "card0", "load", "90");
    const Scenario s = ParseScenario(edited);
    EXPECT_EQ(s.cards[0].loadPercent, 90.0);
    EXPECT_EQ(s.cards[1].loadPercent, 20.0);
}

}  // namespace
}  // namespace sim
