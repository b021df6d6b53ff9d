#include "sim/win/MachineSession.h"

#include <cwctype>

namespace sim {

// One mutex per state file, so separate scenarios never wait for each other.
std::wstring MachineMutexName(const std::wstring& statePath)
{
    uint32_t hash = 2166136261u;
    for (wchar_t c : statePath) {
        hash ^= static_cast<uint32_t>(std::towlower(c));
        hash *= 16777619u;
    }
    wchar_t name[64];
    wsprintfW(name, L"Local\\VantrelSimulatedCard-%08X", hash);
    return name;
}

int64_t WallClockMs()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER ticks;
    ticks.LowPart = ft.dwLowDateTime;
    ticks.HighPart = ft.dwHighDateTime;
    return static_cast<int64_t>(ticks.QuadPart / 10000u);
}

MachineSession::MachineSession(const SimPaths& paths) : paths_(paths)
{
    mutex_.reset(CreateMutexW(nullptr, FALSE, MachineMutexName(paths_.state).c_str()));
    if (mutex_) {
        // An owner that died holding it (WAIT_ABANDONED) leaves the files whole:
        // the state is only ever replaced by a complete file.
        const DWORD wait = WaitForSingleObject(mutex_.get(), kMachineLockTimeoutMs);
        locked_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    now_ = WallClockMs();
    scenarioFileExists_ = ReadWholeFile(paths_.scenario, &scenarioText_);
    if (!scenarioFileExists_) {
        scenarioText_ = DefaultScenarioText();
    }
    const Scenario scenario = ParseScenario(scenarioText_, &warnings_);
    std::string stateText;
    if (!ReadWholeFile(paths_.state, &stateText) || !ParseState(stateText, &state_)) {
        state_ = SimState{};
    }
    simulation_.emplace(scenario, &state_, now_);
    simulation_->AdvanceTo(now_);
}

MachineSession::~MachineSession()
{
    // Without the lock another session owns the state: writing ours would
    // overwrite its changes with a copy that was stale when read.
    if (!locked_) {
        return;
    }
    if (discard_) {
        DeleteFileW(paths_.state.c_str());
    } else {
        ReplaceWholeFile(paths_.state, SerializeState(state_));
    }
    ReleaseMutex(mutex_.get());
}

void MachineSession::Journal(const JournalLine& line)
{
    if (!GetScenario().journalPid) {
        AppendToFile(paths_.journal, line.Text() + "\n");
        return;
    }
    // Last on the line: which process made the call (the program, a guardian, a
    // tool), as Windows numbers processes.
    JournalLine withCaller = line;
    withCaller.Add("pid", static_cast<uint32_t>(GetCurrentProcessId()));
    AppendToFile(paths_.journal, withCaller.Text() + "\n");
}

}  // namespace sim
