/*
 * Tests the smart-fan loop, which sends each configured card a duty taken from per-temperature
 * tables. DecideSmartFanCard is the rule for one card: a reading picks a table index clamped to
 * 0..99, and failed readings count up a run that hands the card back to automatic control once it
 * reaches kSmartFanFailuresBeforeHandBack. RunSmartFanTick runs against the fake AMD and NVIDIA
 * backends. Its journals show that both cards' temperatures are read before the first write and
 * that each card gets the entries of its own slot. SentTo reduces a journal to what one card was
 * sent, so a run of several ticks can be checked card by card.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "fan/DutyTables.h"
#include "fan/SmartFan.h"
#include "gpu/fancontroller/DutyConversion.h"
#include "gpu_fake_backend.h"

namespace {

TEST(SmartFanDecision, OneCardOneTick)
{
    constexpr int32_t n = kSmartFanFailuresBeforeHandBack;
    static_assert(n >= 2 && n <= 5, "a few seconds at most, more than one glitch");
    // An empty optional stands for a failed temperature read.
    const std::optional<int32_t> failed;
    // Rows trace the run with n as the limit. A reading always resets it to 0, and a failure adds
    // one up to n. The step from n-1 to n is the only hand-back, and runs at or above n stay at n
    // without sending. A negative run restarts at 1.
    const struct {
        const char* name;
        std::optional<int32_t> temperature;
        int32_t runBefore;
        SmartFanAction action;
        int32_t runAfter;
        int32_t index;
    } cases[] = {
        {"a reading sends its entry", 45, 0, SmartFanAction::SendTableDuties, 0, 45},
        {"a reading ends a run of failures", 45, n - 1, SmartFanAction::SendTableDuties, 0, 45},
        {"a reading takes a handed-back card back", 45, n, SmartFanAction::SendTableDuties, 0, 45},
        {"a real 0 °C is a reading", 0, 0, SmartFanAction::SendTableDuties, 0, 0},
        {"below 0 °C uses the 0 °C entry", -5, 0, SmartFanAction::SendTableDuties, 0, 0},
        {"above 99 °C uses the 99 °C entry", 120, 0, SmartFanAction::SendTableDuties, 0, 99},
        {"a first failure sends nothing", failed, 0, SmartFanAction::SendNothing, 1, 0},
        {"failures short of the limit send nothing", failed, n - 2, SmartFanAction::SendNothing, n - 1, 0},
        {"the failure that reaches the limit hands back", failed, n - 1, SmartFanAction::HandBackToAutomatic, n, 0},
        {"a handed-back card is left with the driver", failed, n, SmartFanAction::SendNothing, n, 0},
        {"a run beyond the limit counts as handed back", failed, 1000, SmartFanAction::SendNothing, n, 0},
        {"a negative run counts as none", failed, -4, SmartFanAction::SendNothing, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SmartFanCardDecision d = DecideSmartFanCard(c.temperature, c.runBefore);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.failureRun, c.runAfter);
        if (c.action == SmartFanAction::SendTableDuties) {
            EXPECT_EQ(d.tableIndex, c.index);
        }
    }
}

TEST(SmartFanDecision, FanStopIndicatorIsLitAtOrBelowTenPercent)
{
    // The boundary is inclusive: 10.0 lights the indicator, 10.01 does not.
    const std::pair<float, IndicatorColour> cases[] = {
        {0.0f, IndicatorColour::Lit},   {10.0f, IndicatorColour::Lit},   {9.99f, IndicatorColour::Lit},
        {10.01f, IndicatorColour::Dark}, {11.0f, IndicatorColour::Dark}, {100.0f, IndicatorColour::Dark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FanStopIndicator(c.first), c.second) << c.first;
    }
}

// RunSmartFanTick's last argument true also sets both fans manual; false leaves the modes as the
// flags show them.
class SmartFanTickTest : public FakeBackendTest {
protected:
    // Every slot: fan 1 at t %, fan 2 at 2t units, so the journal shows which
    // temperature each card was served.
    void FillTables()
    {
        for (auto& slot : state.m_dutyTable) {
            for (int32_t t = 0; t < 100; ++t) {
                slot[0][static_cast<size_t>(t)] = t;
                slot[1][static_cast<size_t>(t)] = 2 * t;
            }
        }
    }

    // The journal of the vendor the fixture was configured for.
    Journal& Calls() { return table.vendorName == L"AMD" ? adl().calls : nv().calls; }
};

TEST_F(SmartFanTickTest, AmdReadsEachCardThenSendsItsOwnEntries)
{
    // Two AMD adapters at 45.5 and 70 °C. 45.5 truncates to index 45, so fan 1 gets 45 and
    // register 0x60 gets 2 × 45 = 90.
    adl().adapters = {{0, 1002, 1, true}, {1, 1002, 2, false}};
    adl().temperatureMilliOf = {{0, 45500}, {1, 70000}};
    Configure(L"AMD", {1, 1});
    FillTables();
    state.m_bFan1Auto = 1;
    state.m_bFan2Auto = 1;
    RunSmartFanTick(state, table, *backend, true);
    // Both temperatures come before the first write, and each card's writes stay together.
    const Journal expected = {"Temperature 0 0",      "Temperature 1 0",      "FanSpeedSet 0 0 45",
                              "I2C write 0 0x60 90",  "I2C write 0 0x64 0",   "FanSpeedSet 1 0 70",
                              "I2C write 1 0x60 140", "I2C write 1 0x64 0"};
    EXPECT_EQ(adl().calls, expected);
    EXPECT_EQ(state.m_bFan1Auto, 0);
    EXPECT_EQ(state.m_bFan2Auto, 0);
}

TEST_F(SmartFanTickTest, AfterTheBoxWasUncheckedTheTicksLeaveTheModesAsTheWindowShowsThem)
{
    // The user unchecked the box (both fans shown automatic) and has not pressed
    // APPLY yet: the duties still follow the tables, the modes stay.
    Configure(L"AMD", {1});
    // 50 °C selects index 50, so fan 1 gets 50 and register 0x60 gets 100.
    adl().temperatureMilli = 50000;
    FillTables();
    state.m_bFan1Auto = 1;
    state.m_bFan2Auto = 1;
    RunSmartFanTick(state, table, *backend, false);
    EXPECT_EQ(adl().lastSpeedSet.iFanSpeed, 50);
    EXPECT_EQ(adl().registers[0][0x60], 100);
    EXPECT_EQ(state.m_bFan1Auto, 1);
    EXPECT_EQ(state.m_bFan2Auto, 1);
}

TEST_F(SmartFanTickTest, NvidiaServesConfiguredSlotsInOrderEachWritePrecededByItsRead)
{
    // Slot 0 is another maker's adapter: GPU 0 is the card of slot 1 and follows
    // slot 1's tables, GPU 1 those of slot 2.
    nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
    // 130 °C lies above the table, so GPU 1 uses index 99.
    nv().temperature = {{FakeNvApi::Handle(0), 40}, {FakeNvApi::Handle(1), 130}};
    Configure(L"NVIDIA", {0, 1, 1});
    FillTables();
    state.m_dutyTable[0][0].fill(0);  // slot 0 has no curve
    state.m_dutyTable[2][1][99] = 300;  // beyond the register: full speed
    RunSmartFanTick(state, table, *backend, true);
    // GPU 0 gets 40 and 80 from slot 1. GPU 1 gets 99 from index 99 and 255 for the 300 in slot 2.
    // Every I2C write comes right after a read of the same register.
    const Journal expected = {
        "GetThermalSettings gpu0 0",     "GetThermalSettings gpu1 0", "SetCoolerLevels gpu0 40 0x01",
        "I2C read gpu0 0x60",            "I2C write gpu0 0x60 80",    "I2C read gpu0 0x64",
        "I2C write gpu0 0x64 0",         "SetCoolerLevels gpu1 99 0x01", "I2C read gpu1 0x60",
        "I2C write gpu1 0x60 255",       "I2C read gpu1 0x64",        "I2C write gpu1 0x64 0"};
    EXPECT_EQ(nv().calls, expected);
}

TEST_F(SmartFanTickTest, CurvePointsAbove100PercentReachTheCardAtFullSpeed)
{
    Configure(L"AMD", {1});
    adl().temperatureMilli = 90000;
    // 90 °C lies past the last point at 85, where the curve asks for 120 %, so fan 1 is sent 100
    // and register 0x60 is sent 255.
    state.m_fanCurve[0][0] = FanCurve{{40, 60, 75, 85}, {30, 60, 90, 120}};
    state.m_fanCurve[1][0] = FanCurve{{40, 60, 75, 85},
                                      {PercentToDutyByte(30), PercentToDutyByte(60), PercentToDutyByte(90),
                                       PercentToDutyByte(120)}};
    // Builds m_dutyTable from the curves, so this test covers the whole path from curve to table
    // to card.
    BuildDutyTables(state, table);
    RunSmartFanTick(state, table, *backend, true);
    EXPECT_EQ(adl().lastSpeedSet.iFanSpeed, 100);
    EXPECT_EQ(adl().registers[0][0x60], 255);
    EXPECT_EQ(adl().registers[0][0x64], 0);
}

TEST_F(SmartFanTickTest, AnotherMakersCardGetsNothing)
{
    // Neither fake sees a call, and fan 1's flag is 0 afterwards.
    Configure(L"Other", {1});
    FillTables();
    RunSmartFanTick(state, table, *backend, true);
    EXPECT_TRUE(adl().calls.empty());
    EXPECT_TRUE(nv().calls.empty());
    EXPECT_EQ(state.m_bFan1Auto, 0);
}

// What one card was sent in one tick, from the journal: "fan1=45 0x60=90 0x64=0",
// "fan1=auto 0x64=1", or "" for nothing.
std::string SentTo(const Journal& calls, const std::string& card)
{
    // Line layouts read: FanSpeedSet card controller value, SetCoolerLevels card value flags,
    // FanSpeedToDefault card, and I2C verb card register value. Reads are skipped.
    std::string sent;
    auto add = [&](const std::string& part) { sent += (sent.empty() ? "" : " ") + part; };
    for (const auto& line : calls) {
        std::istringstream words(line);
        std::string verb, what, who, reg, value;
        words >> verb;
        if (verb == "FanSpeedSet" || verb == "SetCoolerLevels") {
            words >> who;
            if (verb == "FanSpeedSet") {
                words >> what;  // the thermal controller
            }
            // For FanSpeedSet the reg extraction finds nothing and leaves reg empty. For
            // SetCoolerLevels only the flag 0x20 counts as a hand-back.
            words >> value >> reg;
            if (who == card) {
                add(verb == "SetCoolerLevels" && reg == "0x20" ? "fan1=auto" : "fan1=" + value);
            }
        } else if (verb == "FanSpeedToDefault") {
            words >> who;
            if (who == card) {
                add("fan1=auto");
            }
        } else if (verb == "I2C") {
            words >> what >> who >> reg >> value;
            if (what == "write" && who == card) {
                add(reg + "=" + value);
            }
        }
    }
    return sent;
}

// Issue: a card whose temperature cannot be read gets no duty for 0 °C; after a short
// run of failures it is handed back to automatic control and stays there until it
// reads again; the other card is served throughout.
TEST_F(SmartFanTickTest, AFailingSensorHandsItsCardBackAndNeverSendsTheCoolestDuty)
{
    // Card 1 reads on every tick, and card 2 fails on ticks 2 to 6 and on tick 8. Its third
    // failure in a row, on tick 4, sends the hand-back, and ticks 5 and 6 send nothing. Tick 7
    // reads and is served again. Tick 8 starts a new run at 1, so nothing is sent.
    const struct {
        bool secondFails;
        const char* first;
        const char* second;
    } ticks[] = {
        {false, "fan1=45 0x60=90 0x64=0", "fan1=70 0x60=140 0x64=0"},
        {true, "fan1=45 0x60=90 0x64=0", ""},
        {true, "fan1=45 0x60=90 0x64=0", ""},
        {true, "fan1=45 0x60=90 0x64=0", "fan1=auto 0x64=1"},
        {true, "fan1=45 0x60=90 0x64=0", ""},
        {true, "fan1=45 0x60=90 0x64=0", ""},
        {false, "fan1=45 0x60=90 0x64=0", "fan1=70 0x60=140 0x64=0"},
        {true, "fan1=45 0x60=90 0x64=0", ""},
    };
    static_assert(kSmartFanFailuresBeforeHandBack == 3, "the table above hands back on the third failure");
    for (const wchar_t* vendor : {L"AMD", L"NVIDIA"}) {
        SCOPED_TRACE(vendor == std::wstring(L"AMD") ? "AMD" : "NVIDIA");
        adl().adapters = {{0, 1002, 1, true}, {1, 1002, 2, false}};
        adl().temperatureMilliOf = {{0, 45000}, {1, 70000}};
        nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
        nv().temperature = {{FakeNvApi::Handle(0), 45}, {FakeNvApi::Handle(1), 70}};
        Configure(vendor, {1, 1});
        FillTables();
        // The failure counters live in state and would carry over from the AMD pass, so they are
        // reset for each vendor.
        state.m_nSmartFanReadFailures.fill(0);
        const bool amd = table.vendorName == L"AMD";
        const std::string first = amd ? "0" : "gpu0";
        const std::string second = amd ? "1" : "gpu1";
        int tickNumber = 0;
        for (const auto& tick : ticks) {
            SCOPED_TRACE("tick " + std::to_string(++tickNumber));
            // Failures are set afresh each tick, and only the second card, 1 or gpu1, ever fails.
            adl().temperatureFailing.clear();
            nv().thermalFailing.clear();
            if (tick.secondFails) {
                adl().temperatureFailing.insert(1);
                nv().thermalFailing.insert(FakeNvApi::Handle(1));
            }
            Calls().clear();
            RunSmartFanTick(state, table, *backend, true);
            EXPECT_EQ(SentTo(Calls(), first), tick.first);
            EXPECT_EQ(SentTo(Calls(), second), tick.second);
            const std::string read = amd ? "Temperature " : "GetThermalSettings ";
            // Each card is read exactly once per tick, even while failing or handed back.
            EXPECT_EQ(std::count(Calls().begin(), Calls().end(), read + first + " 0"), 1);
            EXPECT_EQ(std::count(Calls().begin(), Calls().end(), read + second + " 0"), 1);
        }
    }
}

} // namespace
