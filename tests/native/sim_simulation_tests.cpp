/*
 * These tests drive the fan and temperature simulator the way separate library calls would, each
 * one in a new process. Each Machine access parses the scenario text again, builds a new
 * Simulation over one persistent SimState at the current wall clock, and advances it. Tests then
 * read or write fan controller registers over I2C and inspect temperatures, tachometer and driver
 * fan state. Because every Simulation shares that state, a write made through one access is what
 * the next access starts from. The file also covers state serialisation, injected transfer faults,
 * restarts, the text state report, journal line escaping and hardware-id wildcard matching.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim/HardwareIdMatch.h"
#include "sim/JournalLine.h"
#include "sim/Simulation.h"
#include "sim/StateReport.h"

namespace sim {
namespace {

// Wall clock at the first access, in milliseconds, since Access adds its millisecond argument to
// it. A fixed value keeps runs repeatable.
constexpr int64_t kStart = 1'700'000'000'000;

// Card 0's id leads the CardsOf test to expect the Adl driver, and card 1's id leads it to expect
// NvApi. Both cards start at the same low load, so one card heating up can be told apart from the
// other.
const char* const kTwoCards =
    "[card0]\nid = 1002_67DF_0B37_1DA2\nload = 10\n"
    "[card1]\nid = 10DE_1B80\nload = 10\n";

// A machine whose state survives "processes": each access builds a new
// Simulation over the same state, as each library call does. Every Simulation
// reads the one shared state, so take values before the next access.
struct Machine {
    // The state starts default-constructed and is filled by the first Access, which is why tests
    // call Access once before comparing later readings.
    explicit Machine(std::string text) : scenarioText(std::move(text)) {}
    // Parsed again on every Access, so tests change the scenario between accesses just by
    // assigning new text.
    std::string scenarioText;
    // Each Simulation holds a pointer to this, so the Machine must outlive every Simulation it
    // returns.
    SimState state;
    // Every Access moves this forward by its argument and never moves it back.
    int64_t now = kStart;

    // Lets no time pass, but still picks up any change to scenarioText.
    Simulation Access() { return Access(0); }
    Simulation Access(int64_t laterMs)
    {
        // The clock moves before the Simulation is built, so the new Simulation and AdvanceTo both
        // see the later time.
        now += laterMs;
        Simulation sim(ParseScenario(scenarioText), &state, now);
        sim.AdvanceTo(now);
        // The copy that is returned still points at state, so writes made through it land in the
        // Machine.
        return sim;
    }
};

// Starts from 0xEE so that a read which fails without filling the buffer returns a value the test
// can tell apart. EXPECT_EQ only records a failure, so the function still returns.
uint8_t Read(Simulation& sim, size_t card, uint8_t reg)
{
    uint8_t value = 0xEE;
    EXPECT_EQ(sim.I2cRead(card, kFanControllerAddress, reg, &value), I2cOutcome::Ok);
    return value;
}

// Always addresses the fan controller. A failed transfer is recorded as a test failure but does
// not stop the test.
void Write(Simulation& sim, size_t card, uint8_t reg, uint8_t value)
{
    EXPECT_EQ(sim.I2cWrite(card, kFanControllerAddress, reg, value), I2cOutcome::Ok);
}

TEST(SimMachine, FreshCardsStartSettledAndAutomatic)
{
    Machine m{kTwoCards};
    Simulation sim = m.Access();
    ASSERT_EQ(sim.CardCount(), 2u);
    for (size_t card = 0; card < 2; ++card) {
        // A band wide enough for any settled idle card, rather than one exact value, so small
        // changes to the model do not break the test.
        EXPECT_GT(sim.GpuTemperature(card), 30.0);
        EXPECT_LT(sim.GpuTemperature(card), 60.0);
        EXPECT_EQ(Read(sim, card, kRegFan2Mode), 1);
        EXPECT_FALSE(sim.Fan1Manual(card));
        // The register holds the board temperature rounded to the nearest degree: 41.6 would read
        // as 42.
        EXPECT_EQ(Read(sim, card, kRegBoardTemperature), static_cast<int>(std::lround(sim.BoardTemperature(card))));
    }
    // CardsOf groups cards by the driver their id selects, and lists their indexes in order.
    EXPECT_EQ(sim.CardsOf(DriverKind::Adl), std::vector<size_t>{0});
    EXPECT_EQ(sim.CardsOf(DriverKind::NvApi), std::vector<size_t>{1});
}

TEST(SimMachine, TemperaturesMoveWithLoadAndFans)
{
    Machine m{kTwoCards};
    // The baseline is taken at the very first access, before any time has passed under load.
    const double idle = m.Access().GpuTemperature(0);
    // Only card 0's load changes. Card 1 keeps its old line, so it can serve as a control.
    m.scenarioText = "[card0]\nid = 1002_67DF_0B37_1DA2\nload = 100\n[card1]\nid = 10DE_1B80\nload = 10\n";
    const double busy = m.Access(60'000).GpuTemperature(0);
    EXPECT_GT(busy, idle + 15.0);
    // Evaluated after the minute above, so card 1 has had the same 60 s at its unchanged load.
    EXPECT_LT(m.Access().GpuTemperature(1), idle + 2.0) << "the other card did not heat up";

    Simulation slowFans = m.Access();
    // Setting a percent takes fan 1 out of the driver's automatic curve.
    slowFans.SetFan1Percent(0, 30);
    // Mode 0 takes fan 2 off the value a fresh card reads, so the duty written next is the one
    // that counts. A duty of 77 out of 255 is about 30 %, matching fan 1.
    Write(slowFans, 0, kRegFan2Mode, 0);
    Write(slowFans, 0, kRegFan2Duty, 77);
    // The fan settings live in the shared state, so they stay in force across this next minute.
    Simulation hot = m.Access(60'000);
    const double hotGpu = hot.GpuTemperature(0);
    const double hotBoard = hot.BoardTemperature(0);
    EXPECT_GT(hotGpu, busy + 10.0);
    hot.SetFan1Percent(0, 100);
    // Full duty is 255 out of 255.
    Write(hot, 0, kRegFan2Duty, 255);
    Simulation cooled = m.Access(60'000);
    EXPECT_LT(cooled.GpuTemperature(0), hotGpu - 10.0);
    // Both the GPU and the board must cool, so the fans act on both temperatures.
    EXPECT_LT(cooled.BoardTemperature(0), hotBoard - 10.0);
}

TEST(SimMachine, TachometerFollowsFanTwoThroughI2c)
{
    Machine m{kTwoCards};
    Simulation sim = m.Access();
    // Card 1 is the second card in kTwoCards, so the tachometer is checked on the second card as
    // well.
    Write(sim, 1, kRegFan2Mode, 0);
    Write(sim, 1, kRegFan2Duty, 255);
    // The 20 s give the fan time to reach full speed before its count is read.
    Simulation later = m.Access(20'000);
    // The two count bytes are read in two separate transfers and combined by RpmFromTachRegisters.
    // The test expects full duty to give about 3200 rpm.
    const float full = RpmFromTachRegisters(Read(later, 1, kRegTachCountHigh), Read(later, 1, kRegTachCountLow));
    EXPECT_NEAR(full, 3200.0, 40.0);
    // The tolerance is 1 % of the model's own rpm, so the register reading is checked against the
    // model rather than against a fixed number.
    EXPECT_NEAR(full, later.Fan2Rpm(1), later.Fan2Rpm(1) * 0.01);

    // 128 out of 255 is about half duty.
    Write(later, 1, kRegFan2Duty, 128);
    // Only 1 s has passed, so the reading must sit between the old full speed and the new target.
    Simulation half = m.Access(1'000);
    const float slowing = RpmFromTachRegisters(Read(half, 1, kRegTachCountHigh), Read(half, 1, kRegTachCountLow));
    EXPECT_LT(slowing, full - 100.0);
    EXPECT_GT(slowing, 1700.0) << "the fan slows with a lag";

    Write(half, 1, kRegFan2Duty, 10);  // below the hybrid fan's minimum speed
    // Both count bytes must read zero for a stopped fan, not some large count.
    Simulation stopped = m.Access(30'000);
    EXPECT_EQ(Read(stopped, 1, kRegTachCountHigh), 0);
    EXPECT_EQ(Read(stopped, 1, kRegTachCountLow), 0);
    EXPECT_EQ(stopped.Fan2Rpm(1), 0.0);
}

TEST(SimMachine, PinnedAndRampedTemperatures)
{
    // A pinned GPU temperature, and a board ramp from 40 to 80 over 10 s.
    Machine m{"[card0]\ngpu_temp = 70.9\nboard_temp = ramp 40 80 10\n"};
    Simulation sim = m.Access();
    EXPECT_EQ(sim.GpuTemperature(0), 70.9);
    EXPECT_EQ(sim.BoardTemperature(0), 40.0);
    // At 5 s into the ramp: 40 + (80 − 40) × 5/10 = 60.
    EXPECT_NEAR(m.Access(5'000).BoardTemperature(0), 60.0, 1e-9);
    // 55 s have now passed, far beyond the 10 s ramp, so the board stays at the ramp's end value.
    Simulation end = m.Access(50'000);
    EXPECT_EQ(end.BoardTemperature(0), 80.0);
    // The register reports the ramp's end value as a whole number of degrees.
    EXPECT_EQ(Read(end, 0, kRegBoardTemperature), 80);
    // A new setting starts its ramp at the access that first sees it.
    m.scenarioText = "[card0]\ngpu_temp = 70.9\nboard_temp = ramp 50 60 10\n";
    EXPECT_EQ(m.Access().BoardTemperature(0), 50.0);
    // Half way into the new ramp: 50 + (60 − 50) × 5/10 = 55.
    EXPECT_NEAR(m.Access(5'000).BoardTemperature(0), 55.0, 1e-9);
}

TEST(SimMachine, TimeScaleSpeedsTheModels)
{
    Machine slow{"[card0]\nload=100\n"};
    Machine fast{"[sim]\ntime_scale=10\n[card0]\nload=100\n"};
    // These first accesses create each machine's state at kStart, so both models start from the
    // same point.
    slow.Access();
    fast.Access();
    // With time_scale 10, one wall second is expected to equal ten unscaled seconds. The tolerance
    // is 0.01 degrees.
    EXPECT_NEAR(fast.Access(1'000).GpuTemperature(0), slow.Access(10'000).GpuTemperature(0), 0.01);
}

TEST(SimMachine, StateSurvivesSerialisation)
{
    Machine m{kTwoCards};
    Simulation sim = m.Access(500);
    // The state keeps a bank of register values per card, indexed by register address.
    Write(sim, 0, 0x82, 0xC8);
    // Setting a fan 1 percent marks fan 1 as manual in the state, which is checked on the copy
    // below.
    sim.SetFan1Percent(1, 64);
    SimState copy;
    ASSERT_TRUE(ParseState(SerializeState(m.state), &copy));
    // A second serialisation of the parsed copy must match the first text exactly, so nothing is
    // lost or reordered.
    EXPECT_EQ(SerializeState(copy), SerializeState(m.state));
    EXPECT_EQ(copy.cards[0].bank[0x82], 0xC8);
    EXPECT_TRUE(copy.cards[1].fan1Manual);
    // Exact equality of a double, so the text form must keep the value exactly.
    EXPECT_EQ(copy.cards[1].gpuTemperature, m.state.cards[1].gpuTemperature);

    SimState junk;
    // An empty text, a text with only one short section, and half of a valid text must all be
    // rejected.
    EXPECT_FALSE(ParseState("", &junk));
    EXPECT_FALSE(ParseState("[machine]\nwall_ms=1\n", &junk));
    std::string truncated = SerializeState(m.state);
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(ParseState(truncated, &junk));
}

TEST(SimMachine, StateOfTheLargestScenarioSurvives)
{
    std::string text;
    // Builds 100 cards, which the test's name treats as the largest scenario, all with the same
    // id.
    for (int card = 0; card < 100; ++card) {
        text += "[card" + std::to_string(card) + "]\nid = 1002_67DF\n";
    }
    Machine m{text};
    Simulation sim = m.Access();
    ASSERT_EQ(sim.CardCount(), 100u);
    Write(sim, 99, 0x82, 0xC8);
    SimState copy;
    ASSERT_TRUE(ParseState(SerializeState(m.state), &copy));
    // Card 99 is the last card, so its bank must survive the round trip.
    EXPECT_EQ(copy.cards[99].bank[0x82], 0xC8);
}

TEST(SimMachine, ChangedIdentityPowersThatCardOnAfresh)
{
    Machine m{kTwoCards};
    Simulation sim = m.Access();
    // Both cards get a non-default value in register 0x80, so each card's reset can be seen on its
    // own.
    Write(sim, 0, 0x80, 99);
    Write(sim, 1, 0x80, 98);
    // Only card 0's id changes.
    m.scenarioText = "[card0]\nid = 1002_6798\n[card1]\nid = 10DE_1B80\n";
    Simulation after = m.Access();
    // Card 0 is treated as a new card, so register 0x80 reads the factory curve's first
    // temperature again. Card 1 keeps 98.
    EXPECT_EQ(Read(after, 0, 0x80), FactoryCurve().temperature[0]);
    EXPECT_EQ(Read(after, 1, 0x80), 98);
    m.scenarioText = "[card0]\nid = 1002_6798\n";
    // Dropping a card from the scenario also shrinks the saved state, not just the Simulation's
    // card count.
    EXPECT_EQ(m.Access().CardCount(), 1u);
    EXPECT_EQ(m.state.cards.size(), 1u);
}

TEST(SimMachine, TransferFailures)
{
    // chip = 0 leaves card 0 with no fan controller.
    Machine m{"[card0]\nchip = 0\n[card1]\nid = 10DE_1B80\n"};
    Simulation sim = m.Access();
    uint8_t value = 7;
    EXPECT_EQ(sim.I2cRead(0, kFanControllerAddress, kRegFan2Duty, &value), I2cOutcome::NoDevice);
    EXPECT_EQ(sim.I2cWrite(0, kFanControllerAddress, kRegFan2Mode, 0), I2cOutcome::NoDevice);
    // Address 0x5E is not the fan controller, so card 1 answers NoDevice even though it has one.
    EXPECT_EQ(sim.I2cRead(1, 0x5E, kRegFan2Duty, &value), I2cOutcome::NoDevice);
    EXPECT_EQ(value, 7) << "a failed read leaves the buffer alone";

    // A failure rate of 1 makes every transfer fail with BusError.
    m.scenarioText = "[faults]\ni2c_fail = 1\n[card0]\n";
    Simulation always = m.Access();
    EXPECT_EQ(always.I2cWrite(0, kFanControllerAddress, kRegFan2Mode, 0), I2cOutcome::BusError);
    Simulation after = m.Access();
    EXPECT_EQ(after.I2cRead(0, kFanControllerAddress, kRegFan2Mode, &value), I2cOutcome::BusError);
    m.scenarioText = "[card0]\n";
    Simulation healed = m.Access();
    // Fan 2 mode is still 1, so the mode-0 write rejected above had no effect.
    EXPECT_EQ(Read(healed, 0, kRegFan2Mode), 1) << "the failed write never reached the chip";
}

TEST(SimMachine, RandomTransferFailuresRepeatForASeed)
{
    // Records 400 reads, one per access, as '.' for success and 'x' for failure. Each read runs in
    // a new Simulation over the same state.
    auto pattern = [](const char* scenario) {
        Machine m{scenario};
        std::string outcomes;
        for (int i = 0; i < 400; ++i) {
            Simulation sim = m.Access();
            uint8_t v = 0;
            outcomes += sim.I2cRead(0, kFanControllerAddress, kRegFan2Mode, &v) == I2cOutcome::Ok ? '.' : 'x';
        }
        return outcomes;
    };
    const std::string a = pattern("[sim]\nseed=3\n[faults]\ni2c_fail=0.25\n[card0]\n");
    const std::string b = pattern("[sim]\nseed=3\n[faults]\ni2c_fail=0.25\n[card0]\n");
    const std::string c = pattern("[sim]\nseed=4\n[faults]\ni2c_fail=0.25\n[card0]\n");
    EXPECT_EQ(a, b);
    // With a different seed, the pattern is expected to differ.
    EXPECT_NE(a, c);
    const auto failures = std::count(a.begin(), a.end(), 'x');
    // At a rate of 0.25, the expected count is 100 of 400. The test accepts anything from 61 to
    // 139.
    EXPECT_GT(failures, 60);
    EXPECT_LT(failures, 140);
}

TEST(SimMachine, RestartHandsFanOneBackAndKeepsTheChip)
{
    Machine m{kTwoCards};
    Simulation sim = m.Access();
    sim.SetFan1Percent(0, 80);
    Write(sim, 0, kRegFan2Mode, 0);
    // A non-default value in register 0x85, checked after the restart to show that the chip keeps
    // its registers.
    Write(sim, 0, 0x85, 33);
    // A restart of card 0 that lasts 1500 ms from now.
    sim.BeginRestart(0, m.now, 1500);
    // C++17 evaluates m.Access(1000) before the argument m.now, so the clock has already moved.
    // 1000 ms is less than 1500 ms, so card 0 is still restarting.
    EXPECT_TRUE(m.Access(1000).Restarting(0, m.now));
    EXPECT_FALSE(m.Access().Restarting(1, m.now));
    // Now 1600 ms have passed in total, which is past the 1500 ms restart.
    Simulation back = m.Access(600);
    EXPECT_FALSE(back.Restarting(0, m.now));
    back.FinishRestart(0, 0);
    // After the restart, fan 1 is back under the driver rather than manual.
    EXPECT_FALSE(back.Fan1Manual(0));
    EXPECT_EQ(back.State(0).restarts, 1u);
    EXPECT_EQ(back.State(0).ulps, 0);
    EXPECT_EQ(Read(back, 0, kRegFan2Mode), 0);
    // Fan 2 mode and register 0x85 keep what was written before the restart.
    EXPECT_EQ(Read(back, 0, 0x85), 33);
}

TEST(SimMachine, DriverFanCurveAndManualLevel)
{
    // The driver curve maps 20 °C to 30 %, 62.5 °C to 65 % and 95 °C to 100 %.
    EXPECT_EQ(Simulation::DriverFan1Percent(20.0), 30);
    EXPECT_EQ(Simulation::DriverFan1Percent(62.5), 65);
    EXPECT_EQ(Simulation::DriverFan1Percent(95.0), 100);
    Machine m{"[card0]\ngpu_temp = 62.5\n"};
    Simulation sim = m.Access();
    EXPECT_EQ(sim.Fan1Percent(0), 65);
    sim.SetFan1Percent(0, 20);
    EXPECT_EQ(sim.Fan1Percent(0), 20);
    // Waits 30 s, long enough for fan 1 to reach the slower speed.
    Simulation later = m.Access(30'000);
    EXPECT_EQ(later.Fan1Rpm(0), 0.0) << "20 % of 3200 rpm is below the hybrid fan's minimum";
    later.SetFan1Default(0);
    // SetFan1Default returns fan 1 to the curve value for the pinned 62.5 °C.
    EXPECT_EQ(later.Fan1Percent(0), 65);
}

TEST(SimReport, ShowsBothFansCurveAndFaults)
{
    // card1's chip = 0 is what later makes the report show "no controller".
    Machine m{"[faults]\ni2c_fail=0.5\n[card0]\nname = Test card\ncurve = 30 40 50 60 / 10 20 30 40\n"
              "[card1]\nid=10DE_1B80\nchip=0\n"};
    Simulation sim = m.Access();
    // Writing 0 to register 0x64 of card 0 is expected to make the report list fan 2 as manual.
    Write(sim, 0, 0x64, 0);
    const std::string report = FormatStateReport(sim, m.now);
    EXPECT_NE(report.find("i2c_fail:0.5"), std::string::npos) << report;
    EXPECT_NE(report.find("\"Test card\""), std::string::npos) << report;
    EXPECT_NE(report.find("fan2  manual"), std::string::npos) << report;
    // The report pairs the curve's temperatures with its duties, one temperature/duty pair at a
    // time.
    EXPECT_NE(report.find("curve 30/10 40/20 50/30 60/40"), std::string::npos) << report;
    EXPECT_NE(report.find("fan2  no controller"), std::string::npos) << report;
}

TEST(SimJournal, LinesRoundTripWithEscapes)
{
    JournalLine line("atiadlxx", "ADL_Adapter_VideoBiosInfo_Get");
    // Chained Add calls append fields in order. AddHex writes its value as 0x with hex digits.
    line.Add("adapter", int32_t{0}).Add("status", int32_t{-1}).Add("part", "113 C94=1%\x01\xE9").AddHex("data", 0x4D);
    EXPECT_EQ(line.Text(),
              "atiadlxx ADL_Adapter_VideoBiosInfo_Get adapter=0 status=-1 part=113%20C94%3D1%25%01%E9 data=0x4D");
    JournalLine back("", "");
    // A trailing carriage return must not stop the line from parsing.
    ASSERT_TRUE(JournalLine::Parse(line.Text() + "\r", &back));
    EXPECT_EQ(back.Library(), "atiadlxx");
    EXPECT_EQ(back.Call(), "ADL_Adapter_VideoBiosInfo_Get");
    EXPECT_EQ(back.Get("part"), "113 C94=1%\x01\xE9");
    EXPECT_EQ(back.Get("status"), "-1");
    EXPECT_FALSE(back.Has("speed"));
    // Parsing and writing the line again gives back the same text.
    EXPECT_EQ(back.Text(), line.Text());
    // A single word, with no call name, is not a valid line.
    EXPECT_FALSE(JournalLine::Parse("lonely", &back));
}

TEST(SimDeviceTool, HardwareIdPatterns)
{
    // Patterns are matched against the whole id string.
    const std::string id = "PCI\\VEN_1002&DEV_67DF&SUBSYS_0B371DA2&REV_00";
    struct Case { const char* pattern; bool match; };
    const Case cases[] = {
        {"*DEV_67DF*", true}, {"*dev_67df*", true}, {"*DEV_6798*", false}, {"*DEV_67D*", true},
        {"PCI\\VEN_1002*", true}, {"*REV_00", true}, {"*REV_0", false}, {"*", true}, {"", false},
        {"*DEV_67?F*", true}, {"DEV_67DF", false}, {"**DEV_67DF**", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HardwareIdMatches(c.pattern, id), c.match) << c.pattern;
    }
}

}  // namespace
}  // namespace sim
