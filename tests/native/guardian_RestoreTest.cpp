// The guardian's restore after the program died, against the fake driver libraries:
// the back-end brought up from nothing, RESET's order on every target, the low-power
// state on AMD, a card that answers late or never; and when the program replaces a
// guardian that ended.

#include <gtest/gtest.h>

#include <algorithm>

#include "guardian/GuardianExit.h"
#include "guardian/GuardianRestore.h"
#include "guardian/RestartPolicy.h"
#include "gpu_fake_backend.h"
#include "guardian_HandOvers.h"

namespace {

class GuardianRestoreTest : public FakeBackendTest {
protected:
    // The seams replace the system calls: the low-power-state restore is recorded rather than
    // performed, and sleeping only moves a fake clock.
    GuardianRestoreSeams Seams()
    {
        GuardianRestoreSeams seams;
        // Records the vendor, both low-power-state flags and the device id the restore passes in,
        // so tests can check they match the hand-over.
        seams.restoreUlps = [this](const AdapterTable& t, const std::wstring& deviceId) {
            ulpsCalls.push_back({t.vendorName, t.UlpsOriginallyEnabled, t.UlpsPendingDisable, deviceId});
        };
        // Moves the clock forward by the requested pause and counts the sleeps. onSleep lets a
        // test change the card at a chosen sleep, for example making the controller answer after
        // the second.
        seams.sleepMs = [this](uint32_t ms) {
            clock += ms;
            ++sleeps;
            if (onSleep) {
                onSleep();
            }
        };
        // The clock starts 4096 ms before the 32-bit wrap, so deadline arithmetic has to handle
        // wraparound.
        seams.nowMs = [this] { return clock; };
        return seams;
    }

    // The calls from the first fan command on (the initialisation before it is the
    // back-end's own business, tested with it).
    static Journal FromFirstFanCommand(const Journal& calls)
    {
        // rfind with position 0 tests for a prefix. If neither fan command appears, the result is
        // an empty journal.
        const auto first = std::find_if(calls.begin(), calls.end(), [](const std::string& line) {
            return line.rfind("FanSpeedToDefault", 0) == 0 || line.rfind("SetCoolerLevels", 0) == 0;
        });
        return Journal(first, calls.end());
    }

    struct UlpsCall {
        std::wstring vendor;
        int32_t original, pending;
        std::wstring deviceId;
    };
    std::vector<UlpsCall> ulpsCalls;
    uint32_t clock = 0xFFFFF000;  // wraps around during the longer tests
    int sleeps = 0;
    std::function<void()> onSleep;
};

TEST_F(GuardianRestoreTest, AmdCardGetsResetsOrderThenItsLowPowerStateBack)
{
    // Fan 2 is left in manual mode. The restore order is: fan speed back to default, four
    // temperatures written to 0x80–0x83 and four duties to 0x85–0x88, then 0x64 set to 1 and read
    // back. The context is destroyed once that read succeeds. No pause is needed, and the NVIDIA
    // fake is never touched.
    adl().registers[0][0x64] = 0;  // fan 2 manual when the program died
    EXPECT_TRUE(RestoreAfterAbnormalEnd(*backend, AmdHandOver(), Seams()));

    EXPECT_EQ(adl().calls.front(), "Create 1");  // brought up from nothing
    const Journal expected = {
        "FanSpeedToDefault 0 0",
        "I2C write 0 0x80 40", "I2C write 0 0x81 55", "I2C write 0 0x82 70", "I2C write 0 0x83 85",
        "I2C write 0 0x85 77", "I2C write 0 0x86 115", "I2C write 0 0x87 178", "I2C write 0 0x88 255",
        "I2C write 0 0x64 1",
        "I2C read 0 0x64",  // fan 2 follows its curve again: done
        "Destroy",
    };
    EXPECT_EQ(FromFirstFanCommand(adl().calls), expected);
    ASSERT_EQ(ulpsCalls.size(), 1u);
    EXPECT_EQ(ulpsCalls[0].vendor, L"AMD");
    EXPECT_EQ(ulpsCalls[0].original, 1);
    EXPECT_EQ(ulpsCalls[0].pending, 0);
    EXPECT_EQ(ulpsCalls[0].deviceId, L"67DF");
    EXPECT_EQ(sleeps, 0);
    EXPECT_TRUE(nv().calls.empty());
}

TEST_F(GuardianRestoreTest, EachNvidiaSlotsCurveGoesBackToItsOwnTarget)
{
    // Supported slots map to targets in order: slot 0 goes to gpu0 and slot 2 to gpu1, so slot 1's
    // curve of 99s is never sent. The filter keeps writes and 0x64 reads. Both coolers go
    // automatic first, then each target's curve, then a read-then-write of 0x64 per target, then
    // the confirming reads.
    nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
    GuardianHandOver h;
    h.vendorName = L"NVIDIA";
    h.adapterCount = 3;
    h.supported = {1, 0, 1, 0};
    h.backendTargetCount = 2;
    h.savedCurve[0] = {{31, 32, 33, 34}, {35, 36, 37, 38}};
    h.savedCurve[1] = {{99, 99, 99, 99}, {99, 99, 99, 99}};  // no card behind this slot
    h.savedCurve[2] = {{61, 62, 63, 64}, {65, 66, 67, 68}};
    EXPECT_TRUE(RestoreAfterAbnormalEnd(*backend, h, Seams()));

    Journal sent;
    for (const std::string& line : FromFirstFanCommand(nv().calls)) {
        if (line.rfind("I2C read", 0) != 0 || line.find("0x64") != std::string::npos) {
            sent.push_back(line);
        }
    }
    const Journal expected = {
        "SetCoolerLevels gpu0 0 0x20", "SetCoolerLevels gpu1 0 0x20",
        "I2C write gpu0 0x80 31", "I2C write gpu0 0x81 32", "I2C write gpu0 0x82 33", "I2C write gpu0 0x83 34",
        "I2C write gpu0 0x85 35", "I2C write gpu0 0x86 36", "I2C write gpu0 0x87 37", "I2C write gpu0 0x88 38",
        "I2C write gpu1 0x80 61", "I2C write gpu1 0x81 62", "I2C write gpu1 0x82 63", "I2C write gpu1 0x83 64",
        "I2C write gpu1 0x85 65", "I2C write gpu1 0x86 66", "I2C write gpu1 0x87 67", "I2C write gpu1 0x88 68",
        "I2C read gpu0 0x64", "I2C write gpu0 0x64 1", "I2C read gpu1 0x64", "I2C write gpu1 0x64 1",
        "I2C read gpu0 0x64", "I2C read gpu1 0x64",
    };
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(ulpsCalls.empty());  // no low-power state on NVIDIA cards
    EXPECT_TRUE(adl().calls.empty());
}

TEST_F(GuardianRestoreTest, ASlotWhoseCurveIsLeftGetsOnlyItsFansBack)
{
    // Slot 1 keeps its curve: it gets no curve writes, but its 0x64 write still goes out.
    nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
    GuardianHandOver h;
    h.vendorName = L"NVIDIA";
    h.adapterCount = 2;
    h.supported = {1, 1, 0, 0};
    h.backendTargetCount = 2;
    h.savedCurve[0] = {{31, 32, 33, 34}, {35, 36, 37, 38}};
    h.leaveCurve[1] = 1;  // unreadable at start-up, none configured: zeros in savedCurve
    EXPECT_TRUE(RestoreAfterAbnormalEnd(*backend, h, Seams()));

    Journal sent;
    for (const std::string& line : FromFirstFanCommand(nv().calls)) {
        if (line.rfind("I2C read", 0) != 0) {
            sent.push_back(line);
        }
    }
    const Journal expected = {
        "SetCoolerLevels gpu0 0 0x20", "SetCoolerLevels gpu1 0 0x20",
        "I2C write gpu0 0x80 31", "I2C write gpu0 0x81 32", "I2C write gpu0 0x82 33", "I2C write gpu0 0x83 34",
        "I2C write gpu0 0x85 35", "I2C write gpu0 0x86 36", "I2C write gpu0 0x87 37", "I2C write gpu0 0x88 38",
        "I2C write gpu0 0x64 1", "I2C write gpu1 0x64 1",
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(GuardianRestoreTest, CardThatAnswersLateIsRestoredOnceItDoes)
{
    // The program died during a device restart: the fan controller answers nothing
    // for two tries.
    adl().controllerPresent = false;
    // The controller starts answering at the second pause. The restore then succeeds with two
    // sleeps and three library contexts created, one per try, but destroyed only once.
    onSleep = [this] {
        if (sleeps == 2) {
            adl().controllerPresent = true;
        }
    };
    EXPECT_TRUE(RestoreAfterAbnormalEnd(*backend, AmdHandOver(), Seams()));
    EXPECT_EQ(sleeps, 2);
    EXPECT_EQ(adl().registers[0][0x64], 1);
    EXPECT_EQ(adl().registers[0][0x88], 255);
    EXPECT_EQ(std::count(adl().calls.begin(), adl().calls.end(), "Create 1"), 3);
    EXPECT_EQ(std::count(adl().calls.begin(), adl().calls.end(), "Destroy"), 1);
    EXPECT_EQ(ulpsCalls.size(), 1u);
}

TEST_F(GuardianRestoreTest, CardThatNeverAnswersIsGivenUpAtTheDeadline)
{
    // When a card never answers, the restore sleeps deadline divided by pause times and then
    // returns false. SetUp runs again for each case, and the counters the fixture keeps are
    // cleared by hand.
    const struct {
        const char* what;
        std::function<void()> breakCard;
        GuardianHandOver handOver;
    } cases[] = {
        {"no fan controller", [] { adl().controllerPresent = false; }, AmdHandOver()},
        {"AMD library context refused", [] { adl().createStatus = -1; }, AmdHandOver()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ulpsCalls.clear();
        sleeps = 0;
        c.breakCard();
        EXPECT_FALSE(RestoreAfterAbnormalEnd(*backend, c.handOver, Seams()));
        EXPECT_EQ(sleeps, static_cast<int>(kGuardianRestoreDeadlineMs / kGuardianRetryPauseMs));
        // The low-power state is still put back: that needs no driver call.
        EXPECT_EQ(ulpsCalls.size(), 1u);
    }

    // An NVIDIA library that never initialises is sent nothing at all.
    SetUp();
    sleeps = 0;
    // With the library's initialise always failing, no I2C or Set call goes out, yet the restore
    // still waits until the deadline.
    nv().failing[kNvIdInitialize] = -1;
    EXPECT_FALSE(RestoreAfterAbnormalEnd(*backend, NvidiaHandOver(), Seams()));
    EXPECT_EQ(std::count_if(nv().calls.begin(), nv().calls.end(),
                            [](const std::string& l) { return l.rfind("I2C", 0) == 0 || l.rfind("Set", 0) == 0; }),
              0);
    EXPECT_EQ(sleeps, static_cast<int>(kGuardianRestoreDeadlineMs / kGuardianRetryPauseMs));
}

TEST(GuardianRestartPolicyTest, KilledGuardiansAreReplacedButNotOnesThatCannotRun)
{
    // ShouldRestart takes an exit code and a lifetime in ms. kGuardianExitRefused is never
    // restarted. A third death in a row under 2000 ms is not restarted. A life of 2000 ms or
    // longer restarts the count, which is why 100, 100, 2000, 100, 100 are all restarted.
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> endings;  // exit code, lived ms
        std::vector<bool> restart;
    } cases[] = {
        {"killed after running a while, again and again", {{1, 60000}, {1, 5000}, {1, 2000}, {1, 90000}},
         {true, true, true, true}},
        {"refused its hand-over", {{kGuardianExitRefused, 60000}}, {false}},
        {"dies at start three times in a row", {{0xC0000135, 10}, {0xC0000135, 10}, {0xC0000135, 1999}},
         {true, true, false}},
        {"a long life in between starts the count again", {{1, 100}, {1, 100}, {1, 2000}, {1, 100}, {1, 100}},
         {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        GuardianRestartPolicy policy;
        std::vector<bool> got;
        for (const auto& e : c.endings) {
            got.push_back(policy.ShouldRestart(e.first, e.second));
        }
        EXPECT_EQ(got, c.restart) << c.what;
    }
}

}  // namespace
