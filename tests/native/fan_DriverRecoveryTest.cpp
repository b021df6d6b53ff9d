// Recovery after a driver reset: the user's choice is sent again once, on the first
// tick that the driver answers after ticks it did not, and only when a reset undoes it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fan/DriverRecovery.h"

namespace {

struct Choice {
    int32_t fan1Auto, fan2Auto, smartFanApplied;
};

TEST(DriverRecoveryTest, ChoiceIsSentAgainOnceWhenTheDriverAnswersAgain)
{
    const Choice fan1Manual{0, 1, 0};
    const struct {
        const char* what;
        Choice choice;
        const char* ticks;  // '+' the driver answered, '-' it did not
        const char* resend;  // '!' where APPLY must run
    } cases[] = {
        {"the driver always answers", fan1Manual, "+++++", "....."},
        {"one tick lost", fan1Manual, "++-++", "...!."},
        {"a device restart of several ticks", fan1Manual, "+---++", "....!."},
        {"two resets", fan1Manual, "+-+--+", "..!..!"},
        {"not answering since start-up", fan1Manual, "--+", "..!"},
        {"never answers again", fan1Manual, "+----", "....."},
        {"fan 2 manual", {1, 0, 0}, "+-+", "..!"},
        {"smart fan applied", {1, 1, 1}, "+-+", "..!"},
        {"both automatic: a reset leaves them as chosen", {1, 1, 0}, "+-+-+", "....."},
    };
    for (const auto& c : cases) {
        ControllerState state;
        state.m_bFan1Auto = c.choice.fan1Auto;
        state.m_bFan2Auto = c.choice.fan2Auto;
        state.m_bSmartFanApplied = c.choice.smartFanApplied;
        DriverRecovery recovery;
        std::string got;
        for (const char* t = c.ticks; *t != '\0'; ++t) {
            state.m_strGpuTemp = *t == '+' ? L"61" : L"";
            got += recovery.AfterTick(state) ? '!' : '.';
            EXPECT_EQ(recovery.DriverLost(), *t == '-') << c.what;
        }
        EXPECT_EQ(got, c.resend) << c.what;
    }
}

TEST(DriverRecoveryTest, OnlyAMissingTemperatureCountsAsNoAnswer)
{
    ControllerState state;
    state.m_strFan1Duty = L"0";  // fan and controller reads give zeros on failure too
    state.m_strBoardTemp = L"0";
    for (const wchar_t* temperature : {L"0", L"45", L"-3"}) {
        state.m_strGpuTemp = temperature;
        EXPECT_TRUE(DriverAnswered(state));
    }
    state.m_strGpuTemp.clear();
    EXPECT_FALSE(DriverAnswered(state));
}

}  // namespace
