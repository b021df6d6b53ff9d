/*
 * Tests ApplyFanSettings and ResetFanControl against a fake GPU back end. Each test configures the
 * fake for one vendor, sets flags on the shared ControllerState, builds a ControlsSnapshot and
 * calls one or both handlers. It then compares the journal of driver calls with an exact expected
 * list, and the returned ViewUpdate, rendered by Describe, with an expected string. The seams from
 * Seams write into the same journal as the driver calls. That lets a test check where the
 * low-power-state switch and the waits fall among the card commands.
 */
#include <gtest/gtest.h>

#include "fan/ApplyReset.h"
#include "fan_ViewText.h"
#include "gpu_fake_backend.h"

namespace {

class ApplyResetTest : public FakeBackendTest {
protected:
    // Only a vendorName of exactly L"NVIDIA" selects the NVIDIA journal; every other vendor reads
    // the AMD one, so one case table can mix both vendors.
    Journal& Calls() { return table.vendorName == L"NVIDIA" ? nv().calls : adl().calls; }

    // The low-power-state switch and the waits, journalled beside the driver calls.
    FanCommandSeams Seams()
    {
        FanCommandSeams seams;
        // The seam clears table.UlpsPendingDisable after journalling, so the flag is spent once
        // the switch has run. A second ApplyFanSettings then finds nothing pending, which is what
        // the only-once test expects.
        seams.disableUlps = [this] {
            Calls().push_back("ULPS off");
            table.UlpsPendingDisable = 0;
        };
        // Nothing actually waits; the delay only appears as a journal entry such as "sleep 100",
        // so the tests run without real pauses.
        seams.sleepMs = [this](uint32_t ms) { Calls().push_back("sleep " + std::to_string(ms)); };
        return seams;
    }

    // Both sliders span 30..100 and sit at 50 and 60, in the snapshot order {position, min, max,
    // text}. Only the typed texts and the Smart Fan box vary between calls.
    static ControlsSnapshot Controls(const wchar_t* text1, const wchar_t* text2, bool smartFanChecked)
    {
        ControlsSnapshot controls;
        controls.fan[0] = FanControlsSnapshot{50, 30, 100, text1};
        controls.fan[1] = FanControlsSnapshot{60, 30, 100, text2};
        controls.smartFanChecked = smartFanChecked;
        return controls;
    }
};

// view holds the expected Describe text, or nullptr when a case checks only the journal and the
// flags.
struct ApplyCase {
    const char* name;
    const wchar_t* vendor;
    int32_t auto1, auto2;
    const wchar_t* text1;
    const wchar_t* text2;
    bool smartFanChecked;
    Journal journal;
    const char* view;
};

TEST_F(ApplyResetTest, ApplySendsTheModesAndDuties)
{
    // The duties scale to 0..255: fan 2 at 60 goes out as 60 * 255 / 100 = 153, and 100 goes out
    // as 255. A typed 150 is first held to the slider's 100, so it also goes out as 255.
    const ApplyCase cases[] = {
        {"AMD, fan 1 at 50 and fan 2 at 60", L"AMD", 0, 0, L"50", L"60", false,
         {"FanSpeedSet 0 0 50", "I2C write 0 0x64 0", "I2C write 0 0x60 153"},
         "bg=neutral; fan1.pos=50; fan1.text=50; fan2.pos=60; fan2.text=60; apply=off; apply.image=inactive; "
         "reset=on; reset.image=active; focus=apply; timer1=start; timer2=stop"},
        {"NVIDIA, fan 2 at 40 translates to 22 %, each write preceded by its read", L"NVIDIA", 1, 0, L"35", L"40",
         false,
         {"SetCoolerLevels gpu0 0 0x20", "I2C read gpu0 0x64", "I2C write gpu0 0x64 0", "I2C read gpu0 0x60",
          "I2C write gpu0 0x60 56"},
         nullptr},
        {"typed values beyond the sliders are held first: 150 goes out as 100 %", L"AMD", 0, 0, L"150", L"150",
         false, {"FanSpeedSet 0 0 100", "I2C write 0 0x64 0", "I2C write 0 0x60 255"}, nullptr},
        {"both automatic: fan 2 settles 100 ms; nothing left for RESET", L"AMD", 1, 1, L"41", L"42", false,
         {"FanSpeedToDefault 0 0", "I2C write 0 0x64 1", "sleep 100"},
         "bg=neutral; apply=off; apply.image=inactive; reset=off; reset.image=inactive; focus=apply; timer1=start; "
         "timer2=stop"},
        {"Smart Fan checked: both fans manual, the timer starts, nothing goes to the card yet", L"NVIDIA", 1, 1,
         L"41", L"42", true, {},
         "bg=neutral; apply=off; apply.image=inactive; reset=on; reset.image=active; focus=apply; timer1=start; "
         "timer2=start"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reconfigures before setting its flags, and its journal is then compared whole,
        // so every case expects to start from an empty journal.
        Configure(c.vendor, {1});
        state.m_bFan1Auto = c.auto1;
        state.m_bFan2Auto = c.auto2;
        // Both flags are set to the opposite of their expected outcome. This shows that
        // ApplyFanSettings clears the moved mark, and sets m_bSmartFanApplied only when the box is
        // checked.
        state.m_bFan1SliderMoved = 1;
        state.m_bSmartFanApplied = 0;
        const ViewUpdate update =
            ApplyFanSettings(state, table, Controls(c.text1, c.text2, c.smartFanChecked), *backend, Seams());
        EXPECT_EQ(Calls(), c.journal);
        if (c.view != nullptr) {
            EXPECT_EQ(Describe(update), c.view);
        }
        EXPECT_EQ(state.m_bFan1SliderMoved, 0);
        EXPECT_EQ(state.m_bSmartFanApplied, c.smartFanChecked ? 1 : 0);
        // A checked box forces both fans manual, whatever auto1 and auto2 were: the sum of the two
        // auto flags must come out 0.
        if (c.smartFanChecked) {
            EXPECT_EQ(state.m_bFan1Auto + state.m_bFan2Auto, 0);
        }
    }
}

TEST_F(ApplyResetTest, ManualFanTwoDutyIsKeptForTheReadout)
{
    // Fan 1 is automatic and fan 2 manual. A typed "7" is raised to the slider minimum 30 before
    // it is kept in m_strFan2Duty.
    Configure(L"NVIDIA", {1});
    state.m_bFan1Auto = 1;
    state.m_bFan2Auto = 0;
    ApplyFanSettings(state, table, Controls(L"", L"7", false), *backend, Seams());
    EXPECT_EQ(state.m_strFan2Duty, L"30");  // held within the slider first

    // With the driver marked not ready, no command reaches the card, yet the typed 45 still
    // reaches the readout.
    state.m_bDriverReady = 0;  // nothing sent, but the readout still keeps the choice
    ApplyFanSettings(state, table, Controls(L"", L"45", false), *backend, Seams());
    EXPECT_EQ(state.m_strFan2Duty, L"45");
}

TEST_F(ApplyResetTest, UlpsIsSwitchedOffBeforeTheFirstFanCommandOnlyOnce)
{
    // Both modes must switch ULPS off as the very first journal entry of the first apply. The flag
    // is not set again before the second apply, so that apply must not switch it off a second
    // time.
    for (const bool smartFan : {false, true}) {
        SCOPED_TRACE(smartFan ? "smart fan" : "manual");
        Configure(L"AMD", {1});
        table.UlpsPendingDisable = 1;
        state.m_bFan1Auto = 0;
        state.m_bFan2Auto = 1;
        ApplyFanSettings(state, table, Controls(L"50", L"60", smartFan), *backend, Seams());
        // ASSERT stops the case here, so front() is never called on an empty journal.
        ASSERT_FALSE(adl().calls.empty());
        EXPECT_EQ(adl().calls.front(), "ULPS off");
        adl().calls.clear();
        ApplyFanSettings(state, table, Controls(L"50", L"60", smartFan), *backend, Seams());
        EXPECT_EQ(std::count(adl().calls.begin(), adl().calls.end(), "ULPS off"), 0);
    }

    // NVIDIA cards have no such step, and without a target nothing is switched.
    Configure(L"NVIDIA", {1});
    table.UlpsPendingDisable = 1;
    ApplyFanSettings(state, table, Controls(L"50", L"60", false), *backend, Seams());
    EXPECT_EQ(std::count(nv().calls.begin(), nv().calls.end(), "ULPS off"), 0);
    // An empty list passed to Configure leaves no target card; even with ULPS pending, the AMD
    // journal must stay completely empty.
    Configure(L"AMD", {});
    table.UlpsPendingDisable = 1;
    ApplyFanSettings(state, table, Controls(L"50", L"60", false), *backend, Seams());
    EXPECT_TRUE(adl().calls.empty());
}

TEST_F(ApplyResetTest, NothingReachesACardWhoseBackEndNeverCameUp)
{
    Configure(L"AMD", {1});
    state.m_bDriverReady = 0;
    table.UlpsPendingDisable = 1;
    state.m_bFan1Auto = 0;
    state.m_bFan2Auto = 0;
    // Both handlers run with m_bDriverReady at 0. Neither may journal anything, yet both still
    // return their normal view updates.
    const ViewUpdate applied = ApplyFanSettings(state, table, Controls(L"50", L"60", false), *backend, Seams());
    const ViewUpdate reset = ResetFanControl(state, table, Controls(L"50", L"60", false), *backend);
    EXPECT_TRUE(adl().calls.empty());
    EXPECT_EQ(applied.resetEnabled, true);  // the window still follows the user's choices
    // This flag is 1 because of the reset call just before, not the apply, which had left fan 1
    // manual.
    EXPECT_EQ(state.m_bFan1Auto, 1);
    EXPECT_EQ(reset.applyEnabled, false);
}

TEST_F(ApplyResetTest, StoppingTheSmartFanForgetsFailedReads)
{
    Configure(L"AMD", {1});
    // Read failures of 2, 3, 1 and 0 survive an apply with the box still checked. An apply with
    // the box unchecked, or a reset, zeroes all four.
    state.m_nSmartFanReadFailures = {2, 3, 1, 0};
    ApplyFanSettings(state, table, Controls(L"50", L"60", true), *backend, Seams());
    EXPECT_EQ(state.m_nSmartFanReadFailures[1], 3);  // still running: the run goes on
    ApplyFanSettings(state, table, Controls(L"50", L"60", false), *backend, Seams());
    EXPECT_EQ(state.m_nSmartFanReadFailures, (std::array<int32_t, 4>{}));
    state.m_nSmartFanReadFailures = {2, 3, 1, 0};
    ResetFanControl(state, table, Controls(L"50", L"60", false), *backend);
    EXPECT_EQ(state.m_nSmartFanReadFailures, (std::array<int32_t, 4>{}));
}

TEST_F(ApplyResetTest, ResetGivesEachCardItsOwnCurveBackThenItsControllerTheCurve)
{
    // Two AMD cards are configured with curves captured. Reset must first hand each card back to
    // its driver default. It then writes each card's saved curve as eight writes, the first
    // array's four values followed by the second's. Only after both cards are done does each get
    // its final "0x64 1" write.
    adl().adapters = {{0, 1002, 1, true}, {1, 1002, 2, false}};
    Configure(L"AMD", {1, 1});
    state.m_savedCurve[0] = ControllerCurve{{31, 32, 33, 34}, {35, 36, 37, 38}};
    state.m_savedCurve[1] = ControllerCurve{{61, 62, 63, 64}, {65, 66, 67, 68}};
    state.m_bCurvesCaptured = 1;
    state.m_bFan1Auto = 0;
    state.m_bFan2Auto = 0;
    state.m_bFan2SliderMoved = 1;
    const ViewUpdate update = ResetFanControl(state, table, Controls(L"50", L"60", true), *backend);
    const Journal expected = {
        "FanSpeedToDefault 0 0", "FanSpeedToDefault 1 0",
        "I2C write 0 0x80 31",   "I2C write 0 0x81 32", "I2C write 0 0x82 33", "I2C write 0 0x83 34",
        "I2C write 0 0x85 35",   "I2C write 0 0x86 36", "I2C write 0 0x87 37", "I2C write 0 0x88 38",
        "I2C write 1 0x80 61",   "I2C write 1 0x81 62", "I2C write 1 0x82 63", "I2C write 1 0x83 64",
        "I2C write 1 0x85 65",   "I2C write 1 0x86 66", "I2C write 1 0x87 67", "I2C write 1 0x88 68",
        "I2C write 0 0x64 1",    "I2C write 1 0x64 1"};
    EXPECT_EQ(adl().calls, expected);
    // The reset makes both fans automatic and unchecks Smart Fan even though the snapshot had the
    // box checked. It also stops timer 2 and clears fan 2's moved mark.
    EXPECT_EQ(Describe(update),
              "bg=neutral; fan1.slider=off; fan1.edit=off; fan1.auto=on; fan1.image=lit; fan2.slider=off; "
              "fan2.edit=off; fan2.auto=on; fan2.image=lit; apply=off; apply.image=inactive; reset=off; "
              "reset.image=inactive; smartfan=unchecked; timer2=stop");
    EXPECT_EQ(state.m_bFan1Auto, 1);
    EXPECT_EQ(state.m_bFan2Auto, 1);
    EXPECT_EQ(state.m_bFan2SliderMoved, 0);
}

TEST_F(ApplyResetTest, ResetOfAutomaticFansStillHandsEverythingBackAndStopsTheSmartFan)
{
    Configure(L"NVIDIA", {1});
    state.m_bCurvesCaptured = 1;  // a curve of zeros, really read, goes back as read
    state.m_bFan1Auto = 1;
    state.m_bFan2Auto = 1;
    // The box was unchecked after the smart fan started: it runs until something
    // stops it, and RESET must, or it would take the fans again a second later.
    const ViewUpdate update = ResetFanControl(state, table, Controls(L"50", L"60", false), *backend);
    EXPECT_EQ(Describe(update), "bg=neutral; apply=off; apply.image=inactive; reset=off; reset.image=inactive; "
                                "timer2=stop");
    EXPECT_EQ(nv().calls.front(), "SetCoolerLevels gpu0 0 0x20");
    EXPECT_EQ(nv().calls.back(), "I2C write gpu0 0x64 1");
    // The count is traced from the earlier NVIDIA case, where every write is preceded by its read.
    // That gives 1 SetCoolerLevels, then 8 curve writes with their 8 reads, then a read and a
    // write for 0x64: 19 entries.
    EXPECT_EQ(nv().calls.size(), 1u + 8u * 2u + 2u);
}

// The session can end while the disclaimer is up, before the start-up has read any
// curve: the fans go back, but no curve is written (its zeros would stop fan 2).
TEST_F(ApplyResetTest, ResetBeforeTheCurvesAreCapturedWritesNoCurve)
{
    Configure(L"AMD", {1});
    state.m_bHasDefaultCurve = 1;  // the configured curve is not programmed yet either
    state.m_defaultCurve[0] = ControllerCurve{{40, 60, 75, 85}, {76, 114, 178, 255}};
    ResetFanControl(state, table, Controls(L"50", L"60", false), *backend);
    // m_bHasDefaultCurve and a configured curve are present, but m_bCurvesCaptured is still 0. So
    // only the default-speed call and the final 0x64 write appear, and neither curve is written.
    const Journal expected = {"FanSpeedToDefault 0 0", "I2C write 0 0x64 1"};
    EXPECT_EQ(adl().calls, expected);
}

} // namespace
