#pragma once
// Exclusive access to the simulated machine for one call, from any process:
// takes the machine's named mutex, reads the scenario and the state, advances
// the models to now; on leaving writes the state back and lets go.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "controls/UniqueHandle.h"
#include "sim/JournalLine.h"
#include "sim/Simulation.h"
#include "sim/win/SimFiles.h"

namespace sim {

// Milliseconds since 1601, the same clock in every process.
int64_t WallClockMs();

// The named mutex that guards the machine kept in this state file.
std::wstring MachineMutexName(const std::wstring& statePath);

// How long a session waits for another process's session to end. A session
// holds the machine for milliseconds; one held far longer belongs to a process
// that hangs, and waiting on would hang the caller too.
constexpr DWORD kMachineLockTimeoutMs = 5000;

class MachineSession {
public:
    // Waits at most kMachineLockTimeoutMs for the machine. Without it the session
    // still reads the scenario and the state but writes no state back.
    explicit MachineSession(const SimPaths& paths);
    ~MachineSession();
    MachineSession(const MachineSession&) = delete;
    MachineSession& operator=(const MachineSession&) = delete;

    // False when the machine could not be had in time: callers that change it
    // fail instead, as their change would not be kept.
    bool Locked() const { return locked_; }

    Simulation& Sim() { return *simulation_; }
    const Scenario& GetScenario() const { return simulation_->GetScenario(); }
    int64_t Now() const { return now_; }
    const SimPaths& Paths() const { return paths_; }
    // What in the scenario file was not understood.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    // The scenario file's text, or the built-in one when there is no file.
    const std::string& ScenarioText() const { return scenarioText_; }
    bool ScenarioFileExists() const { return scenarioFileExists_; }

    void Journal(const JournalLine& line);
    // Forget the state: the next session powers the cards on afresh.
    void DiscardState() { discard_ = true; }

private:
    SimPaths paths_;
    UniqueHandleKernel mutex_;
    bool locked_ = false;
    int64_t now_ = 0;
    std::string scenarioText_;
    bool scenarioFileExists_ = false;
    std::vector<std::string> warnings_;
    SimState state_;
    std::optional<Simulation> simulation_;
    bool discard_ = false;
};

}  // namespace sim
