#include <gtest/gtest.h>

#include "tests/win32/ulps/UlpsTestSupport.h"

namespace {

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id, c.id + wcslen(c.id)));
        EXPECT_EQ(IsRestartableDeviceId(c.id), c.restartable);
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
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(RestartDisplayDevice(L"67DF", work.ProgramKeyPath()));
    const ULONGLONG elapsed = GetTickCount64() - start;
    // The tool records only after its delay, so the line is there only if we waited.
    EXPECT_EQ(work.Journal(), std::vector<std::string>{ExpectedToolName() + "|restart *DEV_67DF*"});
    EXPECT_GE(elapsed, 1400u);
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
        const ULONGLONG start = GetTickCount64();
        EXPECT_FALSE(RestartDisplayDevice(c.deviceId, c.programKey));
        EXPECT_LT(GetTickCount64() - start, 5000u);
    }
    EXPECT_TRUE(otherToolOnly.Journal().empty());
    EXPECT_TRUE(withTool.Journal().empty());
}

}  // namespace
