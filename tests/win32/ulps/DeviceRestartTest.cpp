#include <gtest/gtest.h>

#include <chrono>

#include "controls/UniqueHandle.h"
#include "tests/win32/ulps/UlpsTestSupport.h"

namespace {

// Runs RestartDisplayDevice on its own thread and gives it `limitMs`: a call stuck on,
// say, an error dialog fails the test at once instead of running into the test timeout.
// A stuck thread is left behind; it ends with the process.
struct RestartCall {
    std::wstring deviceId;
    std::wstring programKey;
    bool result = false;
};

DWORD WINAPI RunRestart(void* parameter) {
    auto* call = static_cast<RestartCall*>(parameter);
    call->result = RestartDisplayDevice(call->deviceId, call->programKey);
    return 0;
}

// True when the call ended within the limit; its result in *result.
bool RestartWithin(DWORD limitMs, const std::wstring& deviceId, const std::wstring& programKey, bool* result) {
    auto* call = new RestartCall{deviceId, programKey};
    UniqueHandleKernel thread(CreateThread(nullptr, 0, RunRestart, call, 0, nullptr));
    if (!thread) {
        delete call;
        return false;
    }
    if (WaitForSingleObject(thread.get(), limitMs) != WAIT_OBJECT_0) return false;  // `call` stays with the thread
    *result = call->result;
    delete call;
    return true;
}

TEST(DeviceRestartCommandTest, BuildsTheRequestAndChoosesTheTool) {
    EXPECT_EQ(DeviceRestartParameters(L"6798"), L"restart *DEV_6798*");
    EXPECT_EQ(DeviceToolPath(L"C:\\Tools", true), L"C:\\Tools\\devcon64.exe");
    EXPECT_EQ(DeviceToolPath(L"C:\\Tools", false), L"C:\\Tools\\devcon86.exe");
    EXPECT_EQ(DeviceToolPath(L"", false), L"\\devcon86.exe");
}

TEST(DeviceRestartCommandTest, OnlyFourHexDigitsNameADevice) {
    const struct {
        const wchar_t* id;
        bool restartable;
    } cases[] = {
        {L"6798", true}, {L"67DF", true}, {L"13c0", true},
        {L"", false},      // "*DEV_**" would match every device
        {L"__", false},    // device field of a non-PCI identifier
        {L"679", false},  {L"67981", false}, {L"67 8", false}, {L"67*8", false}, {L"67\"8", false},
        {L"67G8", false},
        {L"\uFF16\uFF17\uFF19\uFF18", false},  // full-width digits
        {L"67\uFF21\uFF24", false},              // full-width A and D
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id, c.id + wcslen(c.id)));
        EXPECT_EQ(IsRestartableDeviceId(c.id), c.restartable);
    }
}

TEST(DeviceRestartCommandTest, OnlyAnAbsoluteWorkDirNamesTheToolsFolder) {
    const struct {
        const wchar_t* workDir;
        bool absolute;
    } cases[] = {
        {L"C:\\Program Files\\Vantrel", true},
        {L"c:\\", true},
        {L"Z:/tmp/work", true},
        {L"\\\\server\\share\\tools", true},
        {L"//server/share", true},
        {L"\\\\?\\C:\\Program Files\\Vantrel", true},
        {L"", false},
        {L"tools", false},
        {L".\\tools", false},
        {L"..\\tools", false},
        {L"C:", false},
        {L"C:tools", false},        // relative to the current directory of drive C
        {L"\\tools", false},        // relative to the current drive's root
        {L"/tools", false},
        {L"\\\\", false},
        {L"\\\\\\server", false},
        {L"1:\\tools", false},
        {L" C:\\tools", false},
        {L"\uFF23:\\tools", false},  // full-width C
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.workDir, c.workDir + wcslen(c.workDir)));
        EXPECT_EQ(IsAbsoluteWorkDir(c.workDir), c.absolute);
    }
}

TEST(DeviceRestartTest, RunsTheToolForThisSystemWithTheRestartRequest) {
    EXPECT_EQ(IsRunningUnderWow64(), ExpectedToolName() == "devcon64.exe");
    ScratchWorkDir work(L"restart", {L"devcon64.exe", L"devcon86.exe"});
    EXPECT_TRUE(RestartDisplayDevice(L"6798", work.ProgramKeyPath()));
    EXPECT_EQ(work.Journal(), std::vector<std::string>{ExpectedToolName() + "|restart *DEV_6798*"});
}

TEST(DeviceRestartTest, WaitsForTheToolToEnd) {
    ScratchWorkDir work(L"restart-wait", {L"devcon64.exe", L"devcon86.exe"});
    ToolDelay delay(1500);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(RestartDisplayDevice(L"67DF", work.ProgramKeyPath()));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The tool records only after its delay, so the line is there only if we waited.
    EXPECT_EQ(work.Journal(), std::vector<std::string>{ExpectedToolName() + "|restart *DEV_67DF*"});
    EXPECT_GE(elapsed, std::chrono::milliseconds(1400));
}

TEST(DeviceRestartTest, ReturnsAtOnceWhenTheToolCannotBeStarted) {
    ScratchWorkDir noTool(L"restart-none", {});
    ScratchWorkDir otherToolOnly(L"restart-other",
                                 {ExpectedToolName() == "devcon64.exe" ? L"devcon86.exe" : L"devcon64.exe"});
    ScratchWorkDir withTool(L"restart-badid", {L"devcon64.exe", L"devcon86.exe"});
    ScratchKey noWorkDir(L"restart-noworkdir");
    const struct {
        const char* name;
        std::wstring programKey;
        const wchar_t* deviceId;
    } cases[] = {
        {"no tool in the work directory", noTool.ProgramKeyPath(), L"6798"},
        {"only the other system's tool", otherToolOnly.ProgramKeyPath(), L"6798"},
        {"no WorkDir value", noWorkDir.Path(), L"6798"},
        {"no program key", noWorkDir.Path(L"Absent"), L"6798"},
        {"empty device id", withTool.ProgramKeyPath(), L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool started = true;
        ASSERT_TRUE(RestartWithin(5000, c.deviceId, c.programKey, &started)) << "did not return at once";
        EXPECT_FALSE(started);
    }
    EXPECT_TRUE(otherToolOnly.Journal().empty());
    EXPECT_TRUE(withTool.Journal().empty());
}

}  // namespace

// The simulated card's device tool, when it has been built: the same request reaches it
// and it restarts the matching card before the call returns.
class SimulatedDeviceToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring dir = StandinsDir();
        if (dir.empty()) {
            GTEST_SKIP() << "VANTREL_STANDINS is not set";
        }
        const std::wstring tool = DeviceToolPath(dir, IsRunningUnderWow64());
        if (GetFileAttributesW(tool.c_str()) == INVALID_FILE_ATTRIBUTES) {
            GTEST_SKIP() << "the simulated device tool is not built";
        }
        program.SetString(L"", kWorkDirValueName, dir);

        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        const std::wstring base = std::wstring(temp) + L"vantrel-ulps-sim-" + std::to_wstring(GetCurrentProcessId());
        journal = base + L".journal";
        state = base + L".state";
        DeleteFileW(journal.c_str());
        DeleteFileW(state.c_str());
        // No scenario file: the simulation's built-in machine, whose AMD card is 1002:67DF.
        SetEnvironmentVariableW(L"VANTREL_SIM_SCENARIO", (base + L".ini").c_str());
        SetEnvironmentVariableW(L"VANTREL_SIM_STATE", state.c_str());
        SetEnvironmentVariableW(L"VANTREL_SIM_JOURNAL", journal.c_str());
    }
    void TearDown() override {
        for (const wchar_t* name : {L"VANTREL_SIM_SCENARIO", L"VANTREL_SIM_STATE", L"VANTREL_SIM_JOURNAL"}) {
            SetEnvironmentVariableW(name, nullptr);
        }
        if (!journal.empty()) DeleteFileW(journal.c_str());
        if (!state.empty()) DeleteFileW(state.c_str());
    }
    ScratchKey program{L"ulps-sim-program"};
    std::wstring journal;
    std::wstring state;
};

TEST_F(SimulatedDeviceToolTest, RestartsTheMatchingCardBeforeReturning) {
    EXPECT_TRUE(RestartDisplayDevice(L"67DF", program.Path()));
    // The tool writes its line only once the restart has finished.
    const std::vector<std::string> lines = ReadLines(journal);
    ASSERT_EQ(lines.size(), 1u);
    const std::string stem = ExpectedToolName().substr(0, ExpectedToolName().size() - 4);
    EXPECT_EQ(lines[0].rfind(stem + " restart pattern=*DEV_67DF* status=0 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].find("matched=none"), std::string::npos) << lines[0];
}
