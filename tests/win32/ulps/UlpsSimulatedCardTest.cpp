// The whole ULPS round on the system's own locations, against the simulated AMD card:
// its display library installs the card's marked adapter key below the video key, and
// its device tool reads EnableUlps back after each restart.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gpu/amd/AdlDefs.h"
#include "tests/win32/ulps/UlpsTestSupport.h"

namespace {

void* VANTREL_ADL_CALLBACK Allocate(int32_t bytes) { return std::malloc(static_cast<size_t>(bytes)); }

// The device tool's lines of the journal.
std::vector<std::string> RestartLines(const std::wstring& journal) {
    std::vector<std::string> restarts;
    for (const std::string& line : ReadLines(journal)) {
        if (line.rfind("devcon", 0) == 0) restarts.push_back(line);
    }
    return restarts;
}

// Copies of the simulated device tools in a folder (created when missing), removed again
// at the end.
class PlantedTools {
public:
    PlantedTools(const std::wstring& from, const std::wstring& folder)
        : m_folder(folder), m_created(CreateDirectoryW(folder.c_str(), nullptr) != FALSE) {
        for (const wchar_t* name : kToolNames) {
            EXPECT_TRUE(CopyFileW((from + L"\\" + name).c_str(), (m_folder + L"\\" + name).c_str(), FALSE));
        }
    }
    PlantedTools(const PlantedTools&) = delete;
    PlantedTools& operator=(const PlantedTools&) = delete;
    ~PlantedTools() {
        for (const wchar_t* name : kToolNames) DeleteFileW((m_folder + L"\\" + name).c_str());
        if (m_created) RemoveDirectoryW(m_folder.c_str());
    }

private:
    static constexpr const wchar_t* kToolNames[] = {L"devcon64.exe", L"devcon86.exe"};
    std::wstring m_folder;
    bool m_created;
};

// Sets the current directory for one scope.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& dir) {
        wchar_t old[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, old);
        m_old = old;
        EXPECT_TRUE(SetCurrentDirectoryW(dir.c_str()));
    }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
    ~CurrentDirectory() { SetCurrentDirectoryW(m_old.c_str()); }

private:
    std::wstring m_old;
};

class UlpsSimulatedCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::wstring standins = StandinsDir();
        if (standins.empty() ||
            GetFileAttributesW(DeviceToolPath(standins, IsRunningUnderWow64()).c_str()) == INVALID_FILE_ATTRIBUTES) {
            GTEST_SKIP() << "the simulated card is not built";
        }
        program.SetString(L"", kWorkDirValueName, standins);

        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        base = std::wstring(temp) + L"vantrel-ulps-card-" + std::to_wstring(GetCurrentProcessId());
        const std::string scenario =
            "[sim]\nrestart_ms = 200\n"
            "[card0]\nid = 1002_67DF_0B37_1DA2\nname = Radeon RX 480\nulps = 1\n";
        UniqueHandleFile file(CreateFileW((base + L".ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                                          nullptr));
        ASSERT_TRUE(file);
        DWORD written = 0;
        WriteFile(file.get(), scenario.data(), static_cast<DWORD>(scenario.size()), &written, nullptr);
        DeleteFileW((base + L".state").c_str());
        DeleteFileW((base + L".journal").c_str());
        SetEnvironmentVariableW(L"VANTREL_SIM_SCENARIO", (base + L".ini").c_str());
        SetEnvironmentVariableW(L"VANTREL_SIM_STATE", (base + L".state").c_str());
        SetEnvironmentVariableW(L"VANTREL_SIM_JOURNAL", (base + L".journal").c_str());
    }
    void TearDown() override {
        for (const wchar_t* name : {L"VANTREL_SIM_SCENARIO", L"VANTREL_SIM_STATE", L"VANTREL_SIM_JOURNAL"}) {
            SetEnvironmentVariableW(name, nullptr);
        }
        for (const wchar_t* ext : {L".ini", L".state", L".journal"}) DeleteFileW((base + ext).c_str());
    }

    ScratchKey program{L"ulps-card-program"};
    std::wstring base;
};

TEST_F(UlpsSimulatedCardTest, ApplySwitchesUlpsOffAndCloseSwitchesItBackOn) {
    // The driver's keys appear when the display library starts.
    UniqueHModule adl(LoadLibraryW(L"atiadlxx.dll"));
    ASSERT_TRUE(adl);
    auto create = reinterpret_cast<AdlMainControlCreateFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(adl.get(), kAdlMainControlCreate)));
    ASSERT_NE(create, nullptr);
    ASSERT_EQ(create(Allocate, 1), 0);
    // A value an earlier, interrupted run left switched off is put back the way the
    // driver installs it.
    SetUlpsOnAdapterKeys(kVideoKeyPath, kAdapterMarkerValueName, true);

    AdapterTable table;
    table.vendorName = L"AMD";
    DetectUlps(table, kVideoKeyPath, kAdapterMarkerValueName);
    ASSERT_EQ(table.UlpsOriginallyEnabled, 1);
    ASSERT_EQ(table.UlpsPendingDisable, 1);

    UlpsLocations where;  // the system's own adapter keys; only the work directory is the test's
    where.programKeyPath = program.Path();
    const std::string tool = ExpectedToolName().substr(0, ExpectedToolName().size() - 4);

    DisableUlpsForApply(table, L"67DF", where);
    std::vector<std::string> restarts = RestartLines(base + L".journal");
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0], tool + " restart pattern=*DEV_67DF* status=0 matched=card0 ulps=0");

    RestoreUlpsOnExit(table, true, L"67DF", where);
    restarts = RestartLines(base + L".journal");
    ASSERT_EQ(restarts.size(), 2u);
    EXPECT_EQ(restarts[1], tool + " restart pattern=*DEV_67DF* status=0 matched=card0 ulps=1");

    auto destroy = reinterpret_cast<AdlMainControlDestroyFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(adl.get(), kAdlMainControlDestroy)));
    if (destroy) destroy();
}

// The device tool runs elevated. A work directory that is not an absolute path would be
// looked up from the current directory or drive, where an ordinary user may plant a
// tool: the simulated tool is planted wherever each such path leads, and none runs.
TEST_F(UlpsSimulatedCardTest, DeviceToolOnlyFromAnAbsoluteWorkDir) {
    const std::wstring standins = StandinsDir();
    const std::wstring current = base + L"-current";
    ASSERT_TRUE(CreateDirectoryW(current.c_str(), nullptr));
    {
        PlantedTools relative(standins, current + L"\\tools");
        // An empty work directory names "\\devcon86.exe": the root of the current drive.
        ASSERT_EQ(current.compare(1, 2, L":\\"), 0) << "the test needs a drive-letter temporary folder";
        PlantedTools driveRoot(standins, current.substr(0, 3));
        CurrentDirectory inCurrent(current);
        const std::wstring journal = base + L".journal";

        const struct {
            const char* name;
            std::wstring workDir;
        } cases[] = {
            {"empty", L""},
            {"relative", L"tools"},
            {"relative to the current directory", L".\\tools"},
            {"relative to the drive's current directory", current.substr(0, 2) + L"tools"},
            {"relative to the drive's root", current.substr(2) + L"\\tools"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            program.SetString(L"", kWorkDirValueName, c.workDir);
            EXPECT_FALSE(RestartDisplayDevice(L"67DF", program.Path()));
            EXPECT_EQ(RestartLines(journal), std::vector<std::string>{});
        }

        // The same planted tools, named by an absolute path, do run.
        program.SetString(L"", kWorkDirValueName, current + L"\\tools");
        EXPECT_TRUE(RestartDisplayDevice(L"67DF", program.Path()));
        EXPECT_EQ(RestartLines(journal).size(), 1u);
    }
    RemoveDirectoryW(current.c_str());
}

}  // namespace
