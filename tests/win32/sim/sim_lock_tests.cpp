// The machine's lock as every stand-in takes it: an owner that ends while holding
// it does not block the next call, and one that holds it too long makes calls
// fail in bounded time instead of hanging or keeping a change made without it.
#include <chrono>
#include <optional>
#include <thread>

#include "SimTestSupport.h"
#include "gpu/fancontroller/ControllerRegisters.h"
#include "gpu/nvidia/NvApiDefs.h"
#include "sim/win/MachineSession.h"
#include "sim/win/SimFiles.h"

namespace simtest {
namespace {

class MachineLockTest : public SimMachineTest {
protected:
    void SetUp() override
    {
        SimMachineTest::SetUp();
        WriteScenario("[card0]\nid = 10DE_1B80\nload = 20\n");
        nvapi_.emplace(L"nvapi.dll");
        ASSERT_TRUE(*nvapi_);
        query_ = nvapi_->Get<NvQueryInterfaceFn>(kNvApiQueryInterfaceName);
        ASSERT_NE(query_, nullptr);
        ASSERT_EQ(Fn<NvInitializeFn>(kNvIdInitialize)(), kNvOk);
        NvPhysicalGpuHandle handles[kNvMaxPhysicalGpus] = {};
        uint32_t count = 0;
        ASSERT_EQ(Fn<NvEnumPhysicalGPUsFn>(kNvIdEnumPhysicalGPUs)(handles, &count), kNvOk);
        ASSERT_EQ(count, 1u);
        gpu_ = handles[0];
        // Resolved once, as a program does: each look-up is a call of its own.
        read_ = Fn<NvI2cReadFn>(kNvIdI2cRead);
        write_ = Fn<NvI2cWriteFn>(kNvIdI2cWrite);
        ASSERT_TRUE(read_ && write_);
    }

    void TearDown() override
    {
        nvapi_.reset();
        SimMachineTest::TearDown();
    }

    template <typename F>
    F Fn(uint32_t id) const
    {
        return reinterpret_cast<F>(query_(id));
    }

    int32_t Transfer(NvI2cReadFn transfer, uint8_t reg, uint8_t* byte) const
    {
        uint8_t registerByte = reg;
        uint32_t one = 1;
        NvI2cRecord r = FanControllerI2cRecord(&registerByte, byte);
        return transfer(gpu_, &r, &one);
    }
    int32_t Write(uint8_t reg, uint8_t value) const { return Transfer(write_, reg, &value); }
    uint8_t Read(uint8_t reg) const
    {
        uint8_t value = 0;
        EXPECT_EQ(Transfer(read_, reg, &value), kNvOk);
        return value;
    }

    std::wstring MutexName() const
    {
        return sim::MachineMutexName(sim::ResolveSimPaths(nvapi_->get()).state);
    }

    bool JournalHas(const std::string& text) const
    {
        for (const std::string& line : JournalTexts()) {
            if (line == text) {
                return true;
            }
        }
        return false;
    }

private:
    std::optional<Library> nvapi_;
    NvQueryInterfaceFn query_ = nullptr;
    NvPhysicalGpuHandle gpu_ = nullptr;
    NvI2cReadFn read_ = nullptr;
    NvI2cWriteFn write_ = nullptr;
};

TEST_F(MachineLockTest, OwnerThatEndsHoldingTheLockDoesNotBlockTheNextCall)
{
    ASSERT_EQ(Write(0xA0, 0x5A), kNvOk);
    // The handle stays open here so the mutex outlives the thread that owns it:
    // the thread's end abandons it.
    UniqueHandleKernel mutex(CreateMutexW(nullptr, FALSE, MutexName().c_str()));
    ASSERT_TRUE(mutex);
    std::thread owner([&mutex] { WaitForSingleObject(mutex.get(), INFINITE); });
    owner.join();

    const DWORD start = GetTickCount();
    EXPECT_EQ(Write(0xA1, 0x33), kNvOk);
    EXPECT_LT(GetTickCount() - start, sim::kMachineLockTimeoutMs);
    EXPECT_EQ(Read(0xA0), 0x5A);
    EXPECT_EQ(Read(0xA1), 0x33);
}

TEST_F(MachineLockTest, LockHeldTooLongFailsChangesWithinBoundedTimeAndKeepsNone)
{
    ASSERT_EQ(Write(0xA2, 0x11), kNvOk);
    UniqueHandleKernel mutex(CreateMutexW(nullptr, FALSE, MutexName().c_str()));
    UniqueHandleKernel taken(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    UniqueHandleKernel done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(mutex && taken && done);
    std::thread holder([&] {
        WaitForSingleObject(mutex.get(), INFINITE);
        SetEvent(taken.get());
        WaitForSingleObject(done.get(), 120000);
        ReleaseMutex(mutex.get());
    });
    ASSERT_EQ(WaitForSingleObject(taken.get(), 10000), WAIT_OBJECT_0);

    // The steady clock, not GetTickCount: Wine's tick count is refreshed by the
    // server and may lag behind under load.
    const auto callStart = std::chrono::steady_clock::now();
    const int32_t status = Write(0xA2, 0x22);
    const auto callMs = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - callStart).count());
    const DWORD start = GetTickCount();
    const ProcessResult set = RunProgram(StandinsFolder() + L"\\vantrel-simctl.exe", L"set card0.load=90");
    const DWORD toolMs = GetTickCount() - start;
    SetEvent(done.get());
    holder.join();

    EXPECT_EQ(status, kNvError);
    EXPECT_TRUE(JournalHas("nvapi NvAPI_I2CWrite status=-1 reason=busy"));
    EXPECT_GE(callMs + 20, sim::kMachineLockTimeoutMs);
    EXPECT_LT(callMs, sim::kMachineLockTimeoutMs + 5000);
    EXPECT_EQ(set.exitCode, 1u) << set.output;
    EXPECT_LT(toolMs, sim::kMachineLockTimeoutMs + 15000);

    EXPECT_EQ(Read(0xA2), 0x11);
    std::string scenario;
    ASSERT_TRUE(sim::ReadWholeFile(Folder() + L"\\scenario.ini", &scenario));
    EXPECT_NE(scenario.find("load = 20"), std::string::npos) << scenario;
}

}  // namespace
}  // namespace simtest
