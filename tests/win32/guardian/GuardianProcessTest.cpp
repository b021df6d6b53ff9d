// The guardian process for real: it refuses every command line and hand-over that does
// not check out, and the program's side starts it, replaces it when it is killed,
// re-arms it and ends it cleanly.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/Guardian.h"
#include "controls/UniqueHandle.h"
#include "guardian/GuardianArguments.h"
#include "guardian/GuardianExit.h"
#include "guardian/HandOver.h"
#include "guardian_HandOvers.h"

namespace {

// The guardian as built: build/win32/bin, three folders above this test's own.
std::wstring GuardianPath()
{
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    // Four cuts at the last separator drop the file name and three folders. For example,
    // C:\build\win32\tests\win32\guardian\t.exe becomes C:\build\win32, and bin is added to that.
    for (int up = 0; up < 4; ++up) {
        path.resize(path.find_last_of(L"\\/"));
    }
    return path + L"\\bin\\" + kGuardianExecutableName;
}

struct Ending {
    bool ended = false;
    DWORD exitCode = 0;
};

Ending WaitForEnd(HANDLE process, DWORD timeoutMs)
{
    Ending e;
    // Any result other than WAIT_OBJECT_0, whether a timeout or a failure, counts as not ended.
    // The exit code is read either way and is STILL_ACTIVE while the process runs.
    e.ended = ::WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
    ::GetExitCodeProcess(process, &e.exitCode);
    return e;
}

// Starts the guardian with `arguments`, letting exactly `inherit` cross.
UniqueHandleKernel StartGuardian(const std::wstring& arguments, const std::vector<HANDLE>& inherit = {})
{
    // Each handle is made inheritable only around CreateProcessW and is reset right after it.
    // Later guardians in the same test therefore inherit only their own list. An empty list passes
    // FALSE, so nothing crosses.
    for (const HANDLE h : inherit) {
        ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    // The path is quoted so that a folder with spaces stays one argument. CreateProcessW may write
    // into the command-line buffer, so it gets a mutable string's data().
    std::wstring commandLine = L"\"" + GuardianPath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const BOOL started = ::CreateProcessW(GuardianPath().c_str(), commandLine.data(), nullptr, nullptr,
                                          inherit.empty() ? FALSE : TRUE, 0, nullptr, nullptr, &startup, &info);
    for (const HANDLE h : inherit) {
        ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
    }
    // This uses EXPECT because ASSERT cannot be used in a function that returns a value. Callers
    // see the failure as an empty handle.
    EXPECT_TRUE(started) << ::GetLastError();
    if (!started) {
        return UniqueHandleKernel();
    }
    ::CloseHandle(info.hThread);
    return UniqueHandleKernel(info.hProcess);
}

uint32_t Value(HANDLE h)
{
    // Handles are written on the command line as 32-bit numbers. Kernel handle values fit in the
    // low 32 bits, so the guardian gets the same values it inherited.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

// A block holding `bytes`.
UniqueHandleKernel Block(const std::vector<uint8_t>& bytes)
{
    // This is an unnamed page-file mapping of exactly bytes.size(). Only the mapping handle is
    // returned, and it keeps the copied bytes.
    UniqueHandleKernel mapping(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                    static_cast<DWORD>(bytes.size()), nullptr));
    const UniqueMappedView view(::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
    std::memcpy(view.get(), bytes.data(), bytes.size());
    return mapping;
}

TEST(GuardianProcessTest, RefusesWhatDoesNotCheckOutWithoutWaiting)
{
    UniqueHandleKernel self;
    // A real handle to this process is needed because the GetCurrentProcess pseudo-handle has no
    // value another process could use. It is created non-inheritable so it crosses only when a
    // case lists it, with just the SYNCHRONIZE and limited-query rights.
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), self.put(),
                                  SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, 0));
    const UniqueHandleKernel event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const std::vector<uint8_t> good = *EncodeHandOver(NvidiaHandOver());
    // The spoiled copy differs from the good encoding in one byte, so that case is refused on
    // field checks alone.
    std::vector<uint8_t> spoiled = good;
    spoiled[12] = 7;  // no such vendor
    const UniqueHandleKernel goodBlock = Block(good);
    const UniqueHandleKernel spoiledBlock = Block(spoiled);
    const DWORD pid = ::GetCurrentProcessId();

    // The four values go in the order parent id, parent process handle, clean-exit event,
    // hand-over block. Each case below breaks one of them.
    const auto args = [&](DWORD parentPid, HANDLE parent, HANDLE cleanExit, HANDLE block) {
        return FormatGuardianArguments({parentPid, Value(parent), Value(cleanExit), Value(block)});
    };
    // The handles a case inherits match what its arguments name, apart from the one thing it
    // breaks. For example, "another process's id" inherits all three right handles and differs
    // from the good start only by pid + 4.
    const struct {
        const char* what;
        std::wstring arguments;
        std::vector<HANDLE> inherit;
    } cases[] = {
        {"no arguments", L"", {}},
        {"words that are no options", L"watch this", {}},
        {"handles that were never inherited", args(pid, self.get(), event.get(), goodBlock.get()), {}},
        {"another process's id", args(pid + 4, self.get(), event.get(), goodBlock.get()),
         {self.get(), event.get(), goodBlock.get()}},
        {"the block where the process should be", args(pid, goodBlock.get(), event.get(), goodBlock.get()),
         {event.get(), goodBlock.get()}},
        {"the event where the block should be", args(pid, self.get(), event.get(), event.get()),
         {self.get(), event.get()}},
        {"a block with a spoiled field", args(pid, self.get(), event.get(), spoiledBlock.get()),
         {self.get(), event.get(), spoiledBlock.get()}},
        {"the process where the block should be", args(pid, self.get(), event.get(), self.get()),
         {self.get(), event.get()}},
    };
    for (const auto& c : cases) {
        const UniqueHandleKernel guardian = StartGuardian(c.arguments, c.inherit);
        ASSERT_TRUE(guardian) << c.what;
        // The 10 s bound means a guardian that starts watching instead of refusing shows up as
        // "still waiting" instead of hanging the test.
        const Ending e = WaitForEnd(guardian.get(), 10000);
        EXPECT_TRUE(e.ended) << c.what << ": still waiting";
        EXPECT_EQ(e.exitCode, kGuardianExitRefused) << c.what;
    }

    // The same handles, all checking out: it watches until told of the clean exit.
    const UniqueHandleKernel guardian = StartGuardian(args(pid, self.get(), event.get(), goodBlock.get()),
                                                      {self.get(), event.get(), goodBlock.get()});
    // Still running after 500 ms shows it accepted everything and is watching. Setting the
    // manual-reset event is then the only thing that ends it, with the clean code.
    EXPECT_FALSE(WaitForEnd(guardian.get(), 500).ended);
    ::SetEvent(event.get());
    const Ending e = WaitForEnd(guardian.get(), 10000);
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.exitCode, kGuardianExitClean);
}

class CGuardianTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This is a one-adapter table with the first adapter supported, which Start accepts in the
        // first test. The last test changes only vendorName to get a refusal.
        table.vendorName = L"NVIDIA";
        table.adapterCount = 1;
        table.supported = {1, 0, 0, 0};
        state.m_nBackendAdapterCount = 1;
    }
    AdapterTable table;
    ControllerState state;
};

TEST_F(CGuardianTest, StartsReplacesRearmsAndEndsCleanly)
{
    CGuardian guardian(GuardianPath());
    ASSERT_TRUE(guardian.Start(state, table));
    const HANDLE first = guardian.ProcessHandle();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(WaitForEnd(first, 300).ended) << "the guardian does not wait";
    const DWORD firstId = guardian.ProcessId();

    // Killed from outside: the program notices and starts another.
    ASSERT_TRUE(::TerminateProcess(first, 1));
    ASSERT_TRUE(WaitForEnd(first, 5000).ended);
    guardian.OnGuardianEnded();
    const HANDLE second = guardian.ProcessHandle();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(guardian.ProcessId(), firstId);
    EXPECT_FALSE(WaitForEnd(second, 300).ended);

    // The session end: it ends without touching anything and is not replaced.
    guardian.SignalCleanExit();
    const Ending clean = WaitForEnd(second, 10000);
    EXPECT_TRUE(clean.ended);
    EXPECT_EQ(clean.exitCode, kGuardianExitClean);
    // After a clean exit, OnGuardianEnded leaves no process, unlike after the kill above.
    guardian.OnGuardianEnded();
    EXPECT_EQ(guardian.ProcessHandle(), nullptr);

    // The end of the session was called off: guarded again, with a fresh event.
    ASSERT_TRUE(guardian.Rearm());
    const HANDLE third = guardian.ProcessHandle();
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(WaitForEnd(third, 300).ended) << "the old event's signal reached the new guardian";
    // Armed again while one watches: that one is told to end, one watches at a time.
    UniqueHandleKernel thirdKept;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), third, ::GetCurrentProcess(), thirdKept.put(), SYNCHRONIZE,
                                  FALSE, 0));
    ASSERT_TRUE(guardian.Rearm());
    const Ending replaced = WaitForEnd(thirdKept.get(), 10000);
    EXPECT_TRUE(replaced.ended);
    EXPECT_EQ(replaced.exitCode, kGuardianExitClean);
    const HANDLE fourth = guardian.ProcessHandle();
    ASSERT_NE(fourth, nullptr);
    EXPECT_FALSE(WaitForEnd(fourth, 300).ended);

    // UpdateUlps is called on a running guardian. The fourth one must still end with the clean
    // code when signalled afterwards.
    guardian.UpdateUlps(1, 0);
    guardian.SignalCleanExit();
    const Ending last = WaitForEnd(fourth, 10000);
    EXPECT_TRUE(last.ended);
    EXPECT_EQ(last.exitCode, kGuardianExitClean);
}

TEST_F(CGuardianTest, NoGuardianWithoutAValidHandOverOrAFile)
{
    // A vendor name other than the one in SetUp makes Start fail without creating a process, so
    // OnGuardianEnded has nothing to replace.
    table.vendorName = L"Other";
    CGuardian guardian(GuardianPath());
    EXPECT_FALSE(guardian.Start(state, table));
    EXPECT_EQ(guardian.ProcessHandle(), nullptr);
    guardian.OnGuardianEnded();  // nothing to replace
    EXPECT_EQ(guardian.ProcessHandle(), nullptr);

    table.vendorName = L"NVIDIA";
    // A valid table with a guardian file that does not exist also makes Start fail, and
    // SignalCleanExit then has no process to act on.
    CGuardian missing(GuardianPath() + L".missing.exe");
    EXPECT_FALSE(missing.Start(state, table));
    EXPECT_EQ(missing.ProcessHandle(), nullptr);
    missing.SignalCleanExit();  // harmless without a guardian
}

}  // namespace
