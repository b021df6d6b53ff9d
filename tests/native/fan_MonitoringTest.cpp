/*
 * Drives the monitoring tick against fake AMD and NVIDIA backends and checks both the exact calls
 * each tick makes and the view update it returns. The fixture keeps the window state, vendor
 * table, control snapshots and command seams across ticks, so each case reconfigures the vendor
 * and resets the flags it depends on before ticking. Readouts are compared as the text that
 * Describe makes of a ViewUpdate. Writes are found by scanning the fakes' call journals for
 * SetCoolerLevels and I2C write lines. DecideTakeOver and FormatWhole are tested by table, without
 * the fixture.
 */
#include <gtest/gtest.h>

#include "fan/Monitoring.h"
#include "fan_ViewText.h"
#include "gpu_fake_backend.h"

namespace {

// Takes state, table and backend from FakeBackendTest and adds the two slider snapshots and the
// seams that every tick receives.
class MonitoringTest : public FakeBackendTest {
protected:
    void SetUp() override
    {
        FakeBackendTest::SetUp();
        // These 30 to 100 ranges are what clamp the automatic sliders in ReadoutRules: a reading
        // of 120 puts fan 1 at pos=100, and a reading of 1 puts fan 2 at pos=30.
        controls.fan[0] = FanControlsSnapshot{50, 30, 100, L"50"};
        controls.fan[1] = FanControlsSnapshot{60, 30, 100, L"60"};
    }

    // The fakes' journals keep growing across ticks unless a test clears them, which the first
    // test relies on when it compares ten ticks at once.
    ViewUpdate Tick() { return RunMonitorTick(state, table, controls, *backend, seams); }

    ControlsSnapshot controls;
    FanCommandSeams seams;
};

TEST_F(MonitoringTest, OneTickReadsExactlyWhatTheReadoutsNeed)
{
    const struct {
        const wchar_t* vendor;
        // nvTransDuty 1 drops the NVIDIA read of register 0x60, while the reads of 0x10 and 0x13
        // stay in both NVIDIA rows.
        int32_t nvTransDuty;
        Journal perTick;
    } cases[] = {
        {L"AMD", 0, {"Temperature 0 0", "I2C read 0 0x02", "FanSpeedInfo 0 0", "FanSpeedGet 0 0", "I2C read 0 0x60"}},
        {L"NVIDIA", 0,
         {"GetThermalSettings gpu0 0", "I2C read gpu0 0x02", "GetCoolerSettings gpu0 0", "I2C read gpu0 0x10",
          "I2C read gpu0 0x13", "I2C read gpu0 0x60", "I2C read gpu0 0x64"}},
        {L"NVIDIA", 1,
         {"GetThermalSettings gpu0 0", "I2C read gpu0 0x02", "GetCoolerSettings gpu0 0", "I2C read gpu0 0x10",
          "I2C read gpu0 0x13", "I2C read gpu0 0x64"}},
    };
    for (const auto& c : cases) {
        // The journal length tells the rows apart: 5, 7 and 6 calls per tick.
        SCOPED_TRACE(c.perTick.size());
        Configure(c.vendor, {1});
        table.nvTransDuty[0] = c.nvTransDuty;
        state.m_bFan1Auto = 1;
        state.m_bFan2Auto = 1;
        Journal expected;
        // Ten ticks must give exactly ten copies of the per-tick list, in order, so any extra,
        // cached or skipped call breaks the equality.
        for (int tick = 0; tick < 10; ++tick) {
            Tick();
            expected.insert(expected.end(), c.perTick.begin(), c.perTick.end());
        }
        // The configured maker's journal must match, and the other maker's fake must see no call
        // at all.
        EXPECT_EQ(table.vendorName == L"AMD" ? adl().calls : nv().calls, expected);
        EXPECT_TRUE((table.vendorName == L"AMD" ? nv().calls : adl().calls).empty());
    }
}

// Values one case loads into the fakes: temperature and fan1 go to the driver calls, and the bytes
// go to the I2C registers set in the loop below.
struct Card {
    int32_t temperature;  // °C
    int32_t fan1;         // percent
    uint8_t board;
    uint8_t fan2Duty;
    uint8_t tachHigh;
    uint8_t tachLow;
    uint8_t fan2Mode;
};

// view is the expected Describe text of the tick's update, and auto1 and auto2 set the fan modes
// before the tick.
struct ReadoutCase {
    const char* name;
    const wchar_t* vendor;
    const wchar_t* skin;
    int32_t special;
    int32_t nvTransDuty;
    Card card;
    int32_t auto1, auto2;
    const char* view;
    const wchar_t* fan2Text;  // m_strFan2Duty after the tick; it was "55" before
};

TEST_F(MonitoringTest, ReadoutRules)
{
    // Fan-2 duty bytes read as percent of 255. Here 153 gives 60, 25 gives 9.8, shown as 10 with
    // the stop lights lit, 28 gives 10.98, shown as 11 and dark, and 17 gives 6.7, shown as 7. The
    // tachometer pair 16/35 reads 104, which the special card caps at 100.
    const ReadoutCase cases[] = {
        {"AMD \"yallow\": fan 1 on both outer readouts, fan 2 from its duty register", L"AMD", L"yallow", 0, 0,
         {45, 40, 55, 153, 0, 0, 1}, 0, 0, "temp=45; left=40%; right=40%; centre=60%; redraw", L"60"},
        {"AMD \"red\": the fan-stop indicators light at 10 %", L"AMD", L"red", 0, 0,
         {45, 10, 55, 25, 0, 0, 1}, 0, 0, "temp=45; left=10%; centre=10%; stopL=lit; stopR=lit; redraw", L"10"},
        {"AMD \"dual\": 11 % and 10.98 % are dark", L"AMD", L"dual", 0, 0,
         {45, 11, 55, 28, 0, 0, 1}, 0, 0, "temp=45; left=11%; centre=11%; stopL=dark; stopR=dark; redraw", L"11"},
        {"automatic fans: the sliders follow within their range, the boxes show the reading", L"AMD", L"yallow", 0, 0,
         {45, 120, 55, 2, 0, 0, 1}, 1, 1,
         "fan1.slider=off; fan1.pos=100; fan1.edit=off; fan1.text=120; fan2.slider=off; fan2.pos=30; fan2.edit=off; "
         "fan2.text=1; temp=45; left=120%; right=120%; centre=1%; redraw", L"1"},
        {"NVIDIA: fan 1 on both outer readouts, fan 2 from its duty register while on its curve", L"NVIDIA",
         L"yallow", 0, 0, {50, 35, 60, 17, 0, 0, 1}, 0, 0, "temp=50; left=35%; right=35%; centre=7%; redraw", L"7"},
        {"NVIDIA, special card: 6.7 % on fan 2 shows 0, fan-1 reading \"1\" shows 0", L"NVIDIA", L"dual", 1, 0,
         {50, 1, 60, 17, 0, 0, 1}, 0, 0,
         "fan1.auto=on; fan2.auto=on; temp=50; left=0%; right=0%; centre=0%; stopL=lit; stopR=lit; redraw", L"0"},
        {"NVIDIA, special card: 104 % from the tachometer shows 100", L"NVIDIA", L"yallow", 1, 1,
         {50, 2, 60, 0, 16, 35, 1}, 0, 0, "fan1.auto=on; fan2.auto=on; temp=50; left=2%; right=2%; centre=100%; redraw",
         L"100"},
        {"NVIDIA, another card: the same tachometer shows 104, and fan-1 \"1\" stays", L"NVIDIA", L"yallow", 0, 1,
         {50, 1, 60, 0, 16, 35, 1}, 0, 0, "temp=50; left=1%; right=1%; centre=104%; redraw", L"104"},
        {"NVIDIA, fixed duty (mode 0): the readout keeps the duty last applied", L"NVIDIA", L"red", 0, 0,
         {50, 35, 60, 17, 0, 0, 0}, 0, 0, "temp=50; left=35%; right=35%; centre=55%; stopL=dark; stopR=lit; redraw",
         L"55"},
        {"NVIDIA, no tachometer pulses: 0 %, not a division by zero", L"NVIDIA", L"yallow", 0, 1,
         {50, 35, 60, 0, 0, 0, 1}, 0, 0, "temp=50; left=35%; right=35%; centre=0%; redraw", L"0"},
        {"another maker: no reading, only the sliders of automatic fans", L"Other", L"yallow", 0, 0,
         {50, 35, 60, 17, 0, 0, 1}, 1, 0, "fan1.slider=off; fan1.pos=30; fan1.edit=off; fan1.text=; redraw", L"55"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra 500 milli-degrees checks truncation: 45500 is shown as temp=45, not 46.
        adl().temperatureMilli = c.card.temperature * 1000 + 500;
        adl().fanSpeed = c.card.fan1;
        nv().temperature[FakeNvApi::Handle(0)] = c.card.temperature;
        nv().coolerLevel = c.card.fan1;
        // Both fakes get the same register values, so only the configured vendor decides which of
        // them are read.
        for (auto* regs : {&adl().registers[0], &nv().registers[FakeNvApi::Handle(0)]}) {
            (*regs)[0x02] = c.card.board;
            (*regs)[0x60] = c.card.fan2Duty;
            (*regs)[0x10] = c.card.tachHigh;
            (*regs)[0x13] = c.card.tachLow;
            (*regs)[0x64] = c.card.fan2Mode;
        }
        Configure(c.vendor, {1});
        table.skinName[0] = c.skin;
        table.nvTransDuty[0] = c.nvTransDuty;
        state.m_bSpecialCard = c.special;
        state.m_bFan1Auto = c.auto1;
        state.m_bFan2Auto = c.auto2;
        state.m_strFan1Duty.clear();
        // The preset "55" shows which rows leave the fan-2 text untouched: the fixed duty in mode
        // 0 and the other maker.
        state.m_strFan2Duty = L"55";
        EXPECT_EQ(Describe(Tick()), c.view);
        EXPECT_EQ(state.m_strFan2Duty, c.fan2Text);
        if (table.vendorName != L"Other") {
            // The board temperature text is register 0x02 in decimal, for example 55 or 60.
            EXPECT_EQ(state.m_strBoardTemp, std::to_wstring(c.card.board));
        }
    }
}

// The rows pin down the thresholds. A GPU at 85 or a board at 90 takes over unless both fans are
// already automatic. Both at 70 or below gives the Auto buttons back, and anything in between does
// nothing.
TEST(TakeOverDecision, HotTakesOverOnceCoolGivesTheButtonsBack)
{
    const struct {
        int32_t gpu, board;
        bool bothAuto;
        TakeOverAction action;
    } cases[] = {
        {85, 0, false, TakeOverAction::TakeOver},
        {84, 89, false, TakeOverAction::None},
        {60, 90, false, TakeOverAction::TakeOver},
        {95, 95, true, TakeOverAction::None},  // already automatic: APPLY is not repeated
        {71, 70, false, TakeOverAction::None},
        {70, 71, true, TakeOverAction::None},
        {70, 70, true, TakeOverAction::GiveAutoButtonsBack},
        {70, 70, false, TakeOverAction::GiveAutoButtonsBack},
        {0, 0, false, TakeOverAction::GiveAutoButtonsBack},  // an unknown temperature is never hot
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecideTakeOver(c.gpu, c.board, c.bothAuto), c.action) << c.gpu << " / " << c.board;
    }
}

// One step of a ramp: the temperatures loaded before the tick and what that tick must do.
struct RampTick {
    int32_t gpu;
    uint8_t board;
    bool applied;         // APPLY ran in this tick
    const char* buttons;  // what the tick does to Auto1 and Auto2: "off", "on" or ""
};

// The special card driven through a temperature ramp: it hands both fans back at
// 85 °C GPU or 90 °C board, once, and gives the Auto buttons back at 70 °C.
TEST_F(MonitoringTest, SpecialCardTakeOverFollowsATemperatureRamp)
{
    const struct {
        const char* name;
        int32_t special;
        bool smartFanChecked;
        std::vector<RampTick> ticks;
    } scenarios[] = {
        {"fan 1 manual, Smart Fan off", 1, false,
         {{60, 50, false, "on"}, {85, 50, true, "off"}, {86, 50, false, ""}, {80, 50, false, ""},
          {71, 50, false, ""}, {70, 71, false, ""}, {70, 70, false, "on"}}},
        {"the board alone at 90 °C", 1, false, {{60, 90, true, "off"}, {60, 89, false, ""}, {60, 70, false, "on"}}},
        {"Smart Fan checked: APPLY restarts the smart fan on every hot tick; the box keeps the buttons", 1, true,
         {{85, 50, true, "off"}, {85, 50, true, "off"}, {70, 50, false, ""}}},
        {"any other card is never taken over", 0, false, {{95, 95, false, ""}, {60, 50, false, ""}}},
    };
    for (const auto& s : scenarios) {
        SCOPED_TRACE(s.name);
        Configure(L"NVIDIA", {1});
        state.m_bSpecialCard = s.special;
        state.m_bFan1Auto = 0;
        // Fan 1 manual and fan 2 automatic means not both automatic, so the first hot tick takes
        // over. After APPLY sets fan 1 automatic, the 86 °C tick does nothing.
        state.m_bFan2Auto = 1;
        controls.smartFanChecked = s.smartFanChecked;
        for (const RampTick& tick : s.ticks) {
            SCOPED_TRACE(std::to_string(tick.gpu) + " / " + std::to_string(tick.board));
            nv().temperature[FakeNvApi::Handle(0)] = tick.gpu;
            nv().registers[FakeNvApi::Handle(0)][0x02] = tick.board;
            // Cleared each tick, so the write check sees only this tick's calls.
            nv().calls.clear();
            const ViewUpdate update = Tick();
            // APPLY is the only thing that writes during a monitoring tick; with the
            // box checked it starts the smart-fan timer instead of writing.
            const bool wrote = std::any_of(nv().calls.begin(), nv().calls.end(), [](const std::string& line) {
                return line.rfind("SetCoolerLevels", 0) == 0 || line.rfind("I2C write", 0) == 0;
            });
            // A tick counts as applied if it wrote to the card or started the smart-fan timer.
            EXPECT_EQ(wrote || update.smartFanTimer == TimerChange::Start, tick.applied);
            // autoEnabled is optional: empty means the tick leaves the Auto buttons as they are.
            const std::string buttons = !update[Fan::One].autoEnabled ? "" : *update[Fan::One].autoEnabled ? "on" : "off";
            EXPECT_EQ(buttons, tick.buttons);
            // Both fans' Auto buttons must change together in every tick.
            EXPECT_EQ(update[Fan::Two].autoEnabled, update[Fan::One].autoEnabled);
            if (tick.applied) {
                EXPECT_EQ(update[Fan::One].autoImage, ImageRole::AutoLit);
                EXPECT_EQ(update.background, ImageRole::BackgroundNeutral);
                // With Smart Fan checked, fan 1 stays manual after APPLY. The next hot tick again
                // finds the fans not both automatic and takes over again, as the third scenario's
                // two hot ticks show.
                EXPECT_EQ(state.m_bFan1Auto, s.smartFanChecked ? 0 : 1);
            }
        }
    }
}

TEST_F(MonitoringTest, TakeOverHandsBothFansBackThroughApply)
{
    Configure(L"NVIDIA", {1});
    state.m_bSpecialCard = 1;
    state.m_bFan1Auto = 0;
    state.m_bFan2Auto = 0;
    nv().temperature[FakeNvApi::Handle(0)] = 90;
    std::vector<uint32_t> waits;
    // The sleep seam records each wait instead of sleeping, so the test can check that exactly one
    // 100 ms pause happens.
    seams.sleepMs = [&](uint32_t ms) { waits.push_back(ms); };
    Tick();
    Journal writes;
    for (const auto& line : nv().calls) {
        if (line.rfind("SetCoolerLevels", 0) == 0 || line.rfind("I2C write", 0) == 0) {
            writes.push_back(line);
        }
    }
    // Fan 1 is handed back through SetCoolerLevels and fan 2 through register 0x64, in that order.
    EXPECT_EQ(writes, (Journal{"SetCoolerLevels gpu0 0 0x20", "I2C write gpu0 0x64 1"}));
    EXPECT_EQ(waits, (std::vector<uint32_t>{100}));
    EXPECT_EQ(state.m_bFan1Auto, 1);
    EXPECT_EQ(state.m_bFan2Auto, 1);
}

TEST(MonitoringFormat, WholeNumbersAsTheReadoutsShowThem)
{
    // FormatWhole rounds to the nearest whole: 0.784 gives 1, 49.8 gives 50 and 104.01 gives 104.
    const std::pair<float, const wchar_t*> cases[] = {
        {0.0f, L"0"}, {0.784f, L"1"}, {49.8f, L"50"}, {100.0f, L"100"}, {104.01f, L"104"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatWhole(c.first), c.second) << c.first;
    }
}

} // namespace
