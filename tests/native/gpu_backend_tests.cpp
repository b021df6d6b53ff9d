/*
 * Drives GpuBackend through the fake AMD and NVIDIA drivers that FakeBackendTest sets up, checking
 * which calls reach each card and what ends up in ControllerState. Configure picks a vendor name
 * and marks which slots are configured, and the backend maps configured slots onto cards or GPUs
 * in order. The tests cover choosing a vendor, capturing each card's controller curve at start-up,
 * writing the configured curve, and handing the captured curve back at restore. They also check
 * that every duty and curve value is held inside the range a card accepts.
 */
#include <gtest/gtest.h>

#include <array>

#include "gpu/GpuBackend.h"
#include "gpu/fancontroller/DutyConversion.h"
#include "gpu_fake_backend.h"

namespace {

class GpuBackendTest : public FakeBackendTest {
};

TEST_F(GpuBackendTest, InitBackendForVendorChoosesByPciVendor)
{
    // This vendor string starts neither back-end, yet still counts as success and loads no
    // library.
    EXPECT_TRUE(backend->InitBackendForVendor(L"8086", table));
    EXPECT_TRUE(loader->loads.empty());

    EXPECT_TRUE(backend->InitBackendForVendor(L"1002", table));
    EXPECT_EQ(table.VbiosText, L"113-C0000100-101");
    EXPECT_TRUE(nv().calls.empty());

    EXPECT_TRUE(backend->InitBackendForVendor(L"10DE", table));
    EXPECT_EQ(table.VbiosText, L"70.4");

    // Re-initialising while display handle enumeration fails returns false and leaves the previous
    // BIOS text in the table.
    nv().failing[kNvIdEnumNvidiaDisplayHandle] = kNvError;  // no NVIDIA display 0
    EXPECT_FALSE(backend->InitBackendForVendor(L"10DE", table));
    EXPECT_EQ(table.VbiosText, L"70.4");
}

TEST_F(GpuBackendTest, OperationsRunOnlyForAnExactVendorName)
{
    // Vendor names are compared exactly, so lower case, mixed case or an empty name makes every
    // operation return empty or do nothing, with no driver call.
    for (const wchar_t* vendor : {L"Other", L"amd", L"Nvidia", L""}) {
        Configure(vendor, {1});
        const GpuTarget target = backend->BackendTarget(table, 0);
        EXPECT_FALSE(target.valid);
        EXPECT_EQ(backend->ReadGpuTemperatureText(table, 0), L"");
        EXPECT_EQ(backend->ReadFan1DutyText(table), L"");
        backend->CaptureControllerCurves(state, table);
        backend->ApplyDefaultFanSettings(state, table, nullptr);
        backend->RestoreFanControl(state, table);
    }
    EXPECT_TRUE(adl().calls.empty());
    EXPECT_TRUE(nv().calls.empty());
}

TEST_F(GpuBackendTest, AmdCaptureReadsTheCurveRegistersInOrder)
{
    Configure(L"AMD", {1});
    auto& regs = adl().registers[0];
    // Register 0x84 holds 0 and is never read, so the duty points come from 0x85 to 0x88 and the
    // curve keeps four temperatures and four duties.
    const uint8_t values[] = {40, 50, 60, 70, 0, 80, 120, 200, 255};
    for (uint8_t i = 0; i < 9; ++i) {
        regs[0x80 + i] = values[i];
    }
    backend->CaptureControllerCurves(state, table);
    const Journal expected = {"I2C read 0 0x80", "I2C read 0 0x81", "I2C read 0 0x82", "I2C read 0 0x83",
                              "I2C read 0 0x85", "I2C read 0 0x86", "I2C read 0 0x87", "I2C read 0 0x88"};
    EXPECT_EQ(adl().calls, expected);
    EXPECT_EQ(state.m_savedCurve[0].temperature, (std::array<int32_t, 4>{40, 50, 60, 70}));
    EXPECT_EQ(state.m_savedCurve[0].duty, (std::array<int32_t, 4>{80, 120, 200, 255}));
}

TEST_F(GpuBackendTest, CaptureWithoutAControllerStoresZeros)
{
    Configure(L"AMD", {1});
    // With no controller, every read gives 0, and those zeros overwrite the earlier 9s.
    adl().controllerPresent = false;
    state.m_savedCurve[0].temperature = {9, 9, 9, 9};
    state.m_savedCurve[0].duty = {9, 9, 9, 9};
    backend->CaptureControllerCurves(state, table);
    EXPECT_EQ(state.m_savedCurve[0].temperature, (std::array<int32_t, 4>{}));
    EXPECT_EQ(state.m_savedCurve[0].duty, (std::array<int32_t, 4>{}));
}

// Controller transfers failing at start-up must never become a curve of zeros that a
// hand-back writes later: fan 2 would stop under automatic control.
TEST_F(GpuBackendTest, ACurveTheStartUpCouldNotReadIsNeverHandedBackAsZeros)
{
    // Captureless lambdas convert to these function pointers, so one loop can run the same cases
    // against either fake.
    struct Vendor {
        const wchar_t* name;
        void (*failTransfers)(int32_t);
        std::array<uint8_t, 256>& (*registers)();
    };
    const Vendor vendors[] = {
        {L"AMD", [](int32_t n) { adl().transfersToFail = n; },
         []() -> std::array<uint8_t, 256>& { return adl().registers[0]; }},
        {L"NVIDIA", [](int32_t n) { nv().transfersToFail = n; },
         []() -> std::array<uint8_t, 256>& { return nv().registers[FakeNvApi::Handle(0)]; }},
    };
    using Curve = std::array<int, 8>;
    const Curve found = {40, 55, 70, 85, 77, 115, 178, 255};
    const Curve configured = {35, 50, 65, 80, 90, 130, 190, 255};
    // When two transfers are lost, the reads are retried and the curve is read. When every
    // transfer fails, the slot is marked unread. The hand-back then writes the configured curve if
    // there is one; if not, it writes nothing, which leaves the curve the card was found with.
    const struct Case {
        const char* what;
        int32_t failedTransfers;  // before the capture's first read
        bool configuredCurve;
        bool unread;
        Curve handedBack;  // the card's curve after the start-up and a hand-back
    } cases[] = {
        {"two lost transfers are read again", 2, true, false, found},
        {"unreadable, a configured curve", 1000, true, true, configured},
        {"unreadable, no configured curve", 1000, false, true, found},
        {"read, no configured curve", 0, false, false, found},
    };
    const uint8_t curveRegisters[8] = {0x80, 0x81, 0x82, 0x83, 0x85, 0x86, 0x87, 0x88};
    for (const Vendor& v : vendors) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (v.name[0] == L'A' ? "AMD: " : "NVIDIA: ") << c.what);
            SetUp();  // fresh fake drivers and back-end for each case
            state = ControllerState{};
            Configure(v.name, {1});
            std::array<uint8_t, 256>& regs = v.registers();
            for (size_t i = 0; i < 8; ++i) {
                regs[curveRegisters[i]] = static_cast<uint8_t>(found[i]);
            }
            state.m_bHasDefaultCurve = c.configuredCurve ? 1 : 0;
            state.m_defaultCurve[0] = {{35, 50, 65, 80}, {90, 130, 190, 255}};
            // The fault lasts through the start-up: its own curve writes fail too, so
            // the card still runs the curve it was found with.
            v.failTransfers(c.failedTransfers);
            backend->CaptureControllerCurves(state, table);
            EXPECT_EQ(state.m_bSavedCurveUnread[0], c.unread ? 1 : 0);
            if (c.configuredCurve) {
                backend->ApplyDefaultFanSettings(state, table, nullptr);
            }
            v.failTransfers(0);
            // Clearing the mode register first lets the last check prove that the restore switched
            // fan 2 back to automatic.
            regs[0x64] = 0;
            backend->RestoreFanControl(state, table);
            Curve now{};
            for (size_t i = 0; i < 8; ++i) {
                now[i] = regs[curveRegisters[i]];
            }
            EXPECT_EQ(now, c.handedBack);
            EXPECT_EQ(regs[0x64], 1);
        }
    }
}

TEST_F(GpuBackendTest, HandBackCurveOfAnUnreadSlotIsTheConfiguredCurveAsTheChipHoldsIt)
{
    state.m_bCurvesCaptured = 1;
    state.m_bSavedCurveUnread[2] = 1;
    state.m_savedCurve[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    state.m_bHasDefaultCurve = 1;
    // An unread slot with a configured curve hands back that curve held within 0..255: 300 and 306
    // become 255, and -5 becomes 0.
    state.m_defaultCurve[2] = {{40, 60, 300, -5}, {30, 120, 306, 100}};
    const std::optional<ControllerCurve> curve = GpuBackend::HandBackCurve(state, 2);
    ASSERT_TRUE(curve.has_value());
    EXPECT_EQ(curve->temperature, (std::array<int32_t, 4>{40, 60, 255, 0}));
    EXPECT_EQ(curve->duty, (std::array<int32_t, 4>{30, 120, 255, 100}));
    // With no configured curve, an unread slot has nothing to hand back.
    state.m_bHasDefaultCurve = 0;
    EXPECT_FALSE(GpuBackend::HandBackCurve(state, 2).has_value());
    state.m_bSavedCurveUnread[2] = 0;  // a curve really read is handed back as read, zeros too
    EXPECT_EQ(GpuBackend::HandBackCurve(state, 2)->duty, (std::array<int32_t, 4>{}));
}

TEST_F(GpuBackendTest, NvidiaCaptureSkipsUnsupportedSlotsAndSlotsWithoutAGpu)
{
    nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
    nv().registers[FakeNvApi::Handle(0)][0x80] = 11;
    nv().registers[FakeNvApi::Handle(1)][0x80] = 22;
    // Slot 0 is another vendor's adapter; slots 1 and 2 are the two GPUs; slot 3 has
    // no GPU behind it.
    Configure(L"NVIDIA", {0, 1, 1, 1});
    state.m_savedCurve[0].temperature = {5, 5, 5, 5};
    state.m_savedCurve[3].temperature = {5, 5, 5, 5};
    backend->CaptureControllerCurves(state, table);
    EXPECT_EQ(state.m_savedCurve[0].temperature[0], 5);   // untouched
    EXPECT_EQ(state.m_savedCurve[1].temperature[0], 11);
    EXPECT_EQ(state.m_savedCurve[2].temperature[0], 22);
    EXPECT_EQ(state.m_savedCurve[3].temperature, (std::array<int32_t, 4>{}));
    EXPECT_EQ(nv().calls.size(), 16u);  // eight reads per GPU, none for slot 3
    // Slot 3's zeros were never read: a hand-back (the guardian's, after a restart that
    // brought a third GPU) must not write them.
    EXPECT_EQ(state.m_bSavedCurveUnread, (std::array<int32_t, 4>{0, 0, 0, 1}));
    state.m_bHasDefaultCurve = 0;
    EXPECT_FALSE(GpuBackend::HandBackCurve(state, 3).has_value());
}

TEST_F(GpuBackendTest, DefaultCurveProgrammingOnAmd)
{
    Configure(L"AMD", {1});
    state.m_bHasSmartCurves = 1;
    state.m_defaultCurve[0].temperature = {30, 50, 70, 90};
    state.m_defaultCurve[0].duty = {76, 127, 300, 255};  // 300 is held at full speed, not cut to 44
    int timerStops = 0;
    backend->ApplyDefaultFanSettings(state, table, [&] { ++timerStops; });
    // Fan 1 goes back to the driver default before the eight curve writes, and the duty of 300
    // goes out as 255.
    const Journal expected = {"FanSpeedToDefault 0 0", "I2C write 0 0x80 30",  "I2C write 0 0x81 50",
                              "I2C write 0 0x82 70",   "I2C write 0 0x83 90",  "I2C write 0 0x85 76",
                              "I2C write 0 0x86 127",  "I2C write 0 0x87 255",  "I2C write 0 0x88 255"};
    EXPECT_EQ(adl().calls, expected);
    // The timer-stop callback runs once when smart curves are on and not at all when they are off.
    EXPECT_EQ(timerStops, 1);

    state.m_bHasSmartCurves = 0;
    backend->ApplyDefaultFanSettings(state, table, [&] { ++timerStops; });
    EXPECT_EQ(timerStops, 1);
}

TEST_F(GpuBackendTest, DefaultCurveProgrammingOnNvidiaReadsBeforeEachWrite)
{
    Configure(L"NVIDIA", {1});
    state.m_defaultCurve[0].temperature = {30, 50, 70, 90};
    state.m_defaultCurve[0].duty = {76, 127, 191, 255};
    backend->ApplyDefaultFanSettings(state, table, nullptr);
    // One cooler call, plus a read and a write for each of the eight curve registers, makes 17
    // entries.
    ASSERT_EQ(nv().calls.size(), 17u);
    EXPECT_EQ(nv().calls[0], "SetCoolerLevels gpu0 0 0x20");
    EXPECT_EQ(nv().calls[1], "I2C read gpu0 0x80");
    EXPECT_EQ(nv().calls[2], "I2C write gpu0 0x80 30");
    EXPECT_EQ(nv().calls[15], "I2C read gpu0 0x88");
    EXPECT_EQ(nv().calls[16], "I2C write gpu0 0x88 255");
}

TEST_F(GpuBackendTest, DefaultSettingsFanOneBoundDiffersByVendorCurvesOnlyForSupportedSlots)
{
    // Two cards, only the first slot configured: AMD hands fan 1 back on a target per
    // enumerated slot, NVIDIA on a target per configured slot; the curve goes to the
    // configured slot's card alone either way.
    adl().adapters = {{0, 1002, 1, true}, {1, 1002, 2, false}};
    Configure(L"AMD", {1, 0});
    state.m_defaultCurve[0].temperature = {30, 50, 70, 90};
    backend->ApplyDefaultFanSettings(state, table, nullptr);
    Journal amdFanOneAndSecondCard;
    for (const auto& line : adl().calls) {
        if (line.rfind("I2C write 1", 0) == 0 || line.rfind("FanSpeedToDefault", 0) == 0) {
            amdFanOneAndSecondCard.push_back(line);
        }
    }
    // On AMD, fan 1 is handed back on both adapters, but no curve write reaches adapter 1.
    EXPECT_EQ(amdFanOneAndSecondCard, (Journal{"FanSpeedToDefault 0 0", "FanSpeedToDefault 1 0"}));
    EXPECT_EQ(adl().registers[0][0x80], 30);

    nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
    Configure(L"NVIDIA", {1, 0});
    backend->ApplyDefaultFanSettings(state, table, nullptr);
    Journal nvFanOneAndSecondGpu;
    for (const auto& line : nv().calls) {
        if (line.rfind("SetCoolerLevels", 0) == 0 || line.find("gpu1") != std::string::npos) {
            nvFanOneAndSecondGpu.push_back(line);
        }
    }
    EXPECT_EQ(nvFanOneAndSecondGpu, (Journal{"SetCoolerLevels gpu0 0 0x20"}));
    EXPECT_EQ(nv().registers[FakeNvApi::Handle(0)][0x80], 30);
}

TEST_F(GpuBackendTest, FanTwoAutomaticWaitsAfterEachTarget)
{
    nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
    Configure(L"NVIDIA", {1, 1});
    // The injected sleep only records itself, so the journal shows each target's read and its
    // write of 1 to 0x64, followed by a 100 ms wait.
    backend->SetFan2AutomaticOnTargets(state, table, [&](uint32_t ms) {
        nv().calls.push_back("sleep " + std::to_string(ms));
    });
    const Journal expected = {"I2C read gpu0 0x64", "I2C write gpu0 0x64 1", "sleep 100",
                              "I2C read gpu1 0x64", "I2C write gpu1 0x64 1", "sleep 100"};
    EXPECT_EQ(nv().calls, expected);
}

TEST_F(GpuBackendTest, FanTwoManualAndFanOneOnTargets)
{
    Configure(L"AMD", {1});
    backend->SetFan1OnTargets(state, table, false, 50);
    backend->SetFan2ManualOnTargets(state, table, 153);
    backend->SetFan1OnTargets(state, table, true, 50);
    // Fan 1 with false sends the duty, and with true returns it to the default. Fan 2 manual first
    // writes 0 to 0x64 and then writes the duty byte to 0x60.
    const Journal expected = {"FanSpeedSet 0 0 50", "I2C write 0 0x64 0", "I2C write 0 0x60 153",
                              "FanSpeedToDefault 0 0"};
    EXPECT_EQ(adl().calls, expected);
}

// Every duty leaves held within what the chip (0..255) and the driver (0..100 %)
// accept, on every write path, for both vendors.
TEST_F(GpuBackendTest, EveryWritePathHoldsDutiesWithinWhatTheCardAccepts)
{
    const struct {
        const wchar_t* vendor;
        int32_t requested;
        const char* fan1Line;
        const char* fan2Line;
    } cases[] = {
        {L"AMD", 120, "FanSpeedSet 0 0 100", "I2C write 0 0x60 255"},
        {L"AMD", -5, "FanSpeedSet 0 0 0", "I2C write 0 0x60 0"},
        {L"NVIDIA", 120, "SetCoolerLevels gpu0 100 0x01", "I2C write gpu0 0x60 255"},
        {L"NVIDIA", -5, "SetCoolerLevels gpu0 0 0x01", "I2C write gpu0 0x60 0"},
    };
    // A request of 120 % is held at 100 for the driver and at 255 for the chip, and -5 becomes 0
    // on both. The journal to check is chosen by the vendor that Configure has just set in the
    // table.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.requested));
        Configure(c.vendor, {1});
        const GpuTarget target = backend->BackendTarget(table, 0);
        Journal& calls = table.vendorName == L"AMD" ? adl().calls : nv().calls;

        backend->SetFan1Duty(table, target, c.requested);
        EXPECT_EQ(calls.back(), c.fan1Line);
        backend->WriteFan2Duty(table, target, PercentToDutyByte(c.requested));
        EXPECT_EQ(calls.back(), c.fan2Line);
        backend->SetFan1OnTargets(state, table, false, c.requested);
        EXPECT_EQ(calls.back(), c.fan1Line);
        backend->SetFan2ManualOnTargets(state, table, PercentToDutyByte(c.requested));
        EXPECT_EQ(calls.back(), c.fan2Line);
    }
}

// A configured curve point of 120 % (stored as 306 by the reader) and a curve
// temperature beyond a byte reach the controller at their limits.
TEST_F(GpuBackendTest, CurvePointsBeyondTheRegisterRangeAreHeldAtItsEnds)
{
    Configure(L"AMD", {1});
    // -4 is held at 0 and 300 at 255, and duties of 100 % and 120 % both reach the chip as 255.
    state.m_defaultCurve[0].temperature = {-4, 50, 70, 300};
    state.m_defaultCurve[0].duty = {PercentToDutyByte(30), PercentToDutyByte(50), PercentToDutyByte(100),
                                    PercentToDutyByte(120)};
    backend->ApplyDefaultFanSettings(state, table, nullptr);
    const auto& regs = adl().registers[0];
    EXPECT_EQ(regs[0x80], 0);
    EXPECT_EQ(regs[0x83], 255);
    EXPECT_EQ(regs[0x87], 255);
    EXPECT_EQ(regs[0x88], 255);

    // The hand-back path holds the same values at 255.
    state.m_savedCurve[0] = state.m_defaultCurve[0];
    backend->RestoreFanControl(state, table);
    EXPECT_EQ(regs[0x88], 255);
}

TEST_F(GpuBackendTest, RestoreWritesEachSlotsSavedCurveToItsOwnTarget)
{
    nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
    Configure(L"NVIDIA", {1, 0, 1});
    state.m_savedCurve[0].temperature = {31, 32, 33, 34};
    state.m_savedCurve[0].duty = {35, 36, 37, 38};
    state.m_savedCurve[2].temperature = {61, 62, 63, 64};
    state.m_savedCurve[2].duty = {65, 66, 67, 68};
    state.m_bCurvesCaptured = 1;
    backend->RestoreFanControl(state, table);

    Journal writes;
    for (const auto& line : nv().calls) {
        if (line.rfind("I2C read", 0) != 0) {
            writes.push_back(line);
        }
    }
    // The restore first hands fan 1 back on both GPUs, then writes each captured slot's curve to
    // its own GPU, and finally sets 0x64 to 1 everywhere. Slot 2 goes to the second GPU because
    // slot 1 is not configured, and reads are filtered out of the comparison.
    const Journal expected = {
        "SetCoolerLevels gpu0 0 0x20", "SetCoolerLevels gpu1 0 0x20",
        "I2C write gpu0 0x80 31",      "I2C write gpu0 0x81 32", "I2C write gpu0 0x82 33", "I2C write gpu0 0x83 34",
        "I2C write gpu0 0x85 35",      "I2C write gpu0 0x86 36", "I2C write gpu0 0x87 37", "I2C write gpu0 0x88 38",
        "I2C write gpu1 0x80 61",      "I2C write gpu1 0x81 62", "I2C write gpu1 0x82 63", "I2C write gpu1 0x83 64",
        "I2C write gpu1 0x85 65",      "I2C write gpu1 0x86 66", "I2C write gpu1 0x87 67", "I2C write gpu1 0x88 68",
        "I2C write gpu0 0x64 1",       "I2C write gpu1 0x64 1",
    };
    EXPECT_EQ(writes, expected);
}

TEST_F(GpuBackendTest, CaptureThenRestoreGivesEachCardItsOwnCurveBack)
{
    // Two AMD cards: the second in the library's list drives the display.
    adl().adapters = {{0, 1002, 3, false}, {1, 1002, 3, false}, {2, 1002, 7, true}, {3, 1002, 7, false}};
    // Slot 0 maps to the active card at adapter 2 and slot 1 to the other card at adapter 0, so
    // each captured duty returns to the card it came from.
    Configure(L"AMD", {1, 1});
    adl().registers[2][0x85] = 100;  // active card
    adl().registers[0][0x85] = 200;  // other card
    backend->CaptureControllerCurves(state, table);
    EXPECT_EQ(state.m_savedCurve[0].duty[0], 100);
    EXPECT_EQ(state.m_savedCurve[1].duty[0], 200);

    adl().registers[2][0x85] = 1;
    adl().registers[0][0x85] = 1;
    backend->RestoreFanControl(state, table);
    EXPECT_EQ(adl().registers[2][0x85], 100);
    EXPECT_EQ(adl().registers[0][0x85], 200);
    EXPECT_EQ(adl().registers[2][0x64], 1);
    EXPECT_EQ(adl().registers[0][0x64], 1);
}

TEST_F(GpuBackendTest, TargetsBeyondTheCardsAddressNothing)
{
    Configure(L"AMD", {1, 1});  // two configured slots, one AMD card
    EXPECT_TRUE(backend->BackendTarget(table, 0).valid);
    EXPECT_FALSE(backend->BackendTarget(table, 1).valid);
    // Only target 0 is written; the invalid target 1 is skipped, and it has no temperature
    // reading.
    backend->SetFan2ManualOnTargets(state, table, 80);
    EXPECT_EQ(adl().calls, (Journal{"I2C write 0 0x64 0", "I2C write 0 0x60 80"}));
    EXPECT_EQ(backend->ReadTargetTemperature(table, 1), std::nullopt);
}

TEST_F(GpuBackendTest, NoActiveAmdAdapterStillAddressesIndexMinusOneForTargetZero)
{
    adl().adapters = {{0, 1002, 1, false}};
    Configure(L"AMD", {1});
    // With no active adapter, the reading target carries -1. Both the controller read and the
    // temperature request still go out with it, giving 0 and empty text.
    EXPECT_EQ(backend->ReadingTarget(table).adlAdapterIndex, -1);
    EXPECT_EQ(backend->ReadControllerByte(table, backend->ReadingTarget(table), 0x02), 0);
    EXPECT_EQ(backend->ReadGpuTemperatureText(table, 0), L"");
    EXPECT_EQ(adl().calls, (Journal{"I2C read -1 0x02", "Temperature -1 0"}));
}

TEST_F(GpuBackendTest, ReadingsOnTwoNvidiaGpusComeFromTheFirst)
{
    nv().gpus = {FakeNvApi::Handle(0), FakeNvApi::Handle(1)};
    nv().temperature[FakeNvApi::Handle(0)] = 40;
    nv().temperature[FakeNvApi::Handle(1)] = 80;
    nv().registers[FakeNvApi::Handle(1)][0x02] = 66;
    Configure(L"NVIDIA", {1, 1});
    // Even though slot 1 is selected, readings come from the first GPU, so register 0x02 reads 0
    // instead of the 66 held on the second.
    state.m_nSelectedAdapter = 1;
    const GpuTarget shown = backend->ReadingTarget(table);
    EXPECT_EQ(shown.nvGpu, FakeNvApi::Handle(0));
    EXPECT_EQ(backend->ReadGpuTemperatureText(table, 0), L"40");
    EXPECT_EQ(backend->ReadControllerByte(table, shown, 0x02), 0);
    // The smart fan reads each target's own temperature.
    EXPECT_EQ(backend->ReadTargetTemperature(table, 1), 80);
    // Target 2 does not exist with only two configured slots, so it gives no reading.
    EXPECT_EQ(backend->ReadTargetTemperature(table, 2), std::nullopt);
    // A reading below zero keeps its sign, as on AMD; a failed one is no reading at
    // all, never 0 °C.
    nv().temperature[FakeNvApi::Handle(1)] = -5;
    EXPECT_EQ(backend->ReadTargetTemperature(table, 1), -5);
    nv().failing[kNvIdGpuGetThermalSettings] = kNvError;
    EXPECT_EQ(backend->ReadTargetTemperature(table, 0), std::nullopt);
}

TEST_F(GpuBackendTest, NvDutyTranslationLandsInTheTable)
{
    // Three entries of the translation table are pinned: 0 and 100 map to themselves, and 40 maps
    // to 22.
    backend->InitNvDutyTranslation(table);
    EXPECT_EQ(table.NvDutyTranslationTable[0], 0);
    EXPECT_EQ(table.NvDutyTranslationTable[40], 22);
    EXPECT_EQ(table.NvDutyTranslationTable[100], 100);
}

} // namespace
